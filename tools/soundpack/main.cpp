// Composes and renders the game's sound pack into one folder: MIDI scores written as files,
// MP3s rendered from our own scores through FluidSynth or synthesised, then encoded with LAME.
#include "Effects.h"
#include "FluidRenderer.h"
#include "Mp3Writer.h"
#include "Pieces.h"
#include "sound/Inventory.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace soundpack;

constexpr int kKbps = 128;

// A MIDI score has no samples to measure, so it passes null and gets only its length printed.
void report(const std::string& name, double seconds, const StereoBuffer* pcm)
{
    if (pcm != nullptr)
        std::printf("  %-28s %6.2f s  rms %5.1f dBFS  peak %5.1f dBFS\n", name.c_str(), seconds, pcm->rmsDb(),
                    pcm->peakDb());
    else
        std::printf("  %-28s %6.2f s\n", name.c_str(), seconds);
}

void writeMidi(const std::filesystem::path& folder, const std::string& name, const MidiSong& song)
{
    const std::vector<std::uint8_t> bytes = song.toBytes();
    // The bytes go to a temporary name in the same folder and are renamed at the end, so a
    // half-written score does not appear under the final name. An older file of that name is
    // replaced.
    const std::filesystem::path partial = folder / (name + ".part");
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file) throw std::runtime_error("cannot write " + partial.string());
    }
    std::filesystem::rename(partial, folder / name);
    report(name, song.seconds(), nullptr);
}

// The printed levels are measured on the samples handed to the encoder, not on the finished MP3.
void writeAudio(const std::filesystem::path& folder, const std::string& name, const StereoBuffer& pcm)
{
    writeMp3(pcm, (folder / name).string(), kKbps);
    report(name, double(pcm.frames()) / StereoBuffer::kRate, &pcm);
}

// A looped tune is cut to its exact loop length; the short fade makes the restart click-free.
StereoBuffer renderLoop(FluidRenderer& renderer, const MidiSong& song, double seconds)
{
    StereoBuffer pcm = renderer.render(song.toBytes(), 0.5);
    // Levelling comes before the cut, so neither the closing fade nor any padding counts in the
    // RMS.
    pcm.normalise(-18.0, -1.5);
    // Adding 0.5 rounds to the nearest frame: 47 s gives 2,072,700 frames and 60 s gives
    // 2,646,000.
    pcm.fitTo(static_cast<std::size_t>(seconds * StereoBuffer::kRate + 0.5),
              static_cast<std::size_t>(0.12 * StereoBuffer::kRate));
    return pcm;
}

// A tune heard once keeps its natural ending, the tail faded once it has died down.
StereoBuffer renderOnce(FluidRenderer& renderer, const MidiSong& song)
{
    StereoBuffer pcm = renderer.render(song.toBytes(), 3.0);
    pcm.normalise(-18.0, -1.5);
    // The -60 dB threshold is absolute, so the level has to be set first; at an RMS of -18 dB it
    // lies 42 dB below the tune, however loud the render came out. About 8,820 further frames stay
    // for the fade.
    pcm.trimTrailingSilence(-60.0, static_cast<std::size_t>(0.2 * StereoBuffer::kRate));
    return pcm;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER SOUNDFONT\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        FluidRenderer renderer(argv[2]);

        std::printf("sound pack in %s\n", folder.string().c_str());
        writeAudio(folder, std::string(sound::kOpeningMusic), renderOnce(renderer, composeOpening()));
        writeAudio(folder, std::string(sound::kNormalMusic), renderLoop(renderer, composeNormalLevel(), 47.0));
        writeAudio(folder, std::string(sound::kStrongMusic), renderLoop(renderer, composeStrongLevel(), 60.0));
        writeAudio(folder, std::string(sound::kDefeat), makeLostJingle(renderer));
        writeAudio(folder, std::string(sound::kCheer), makeCheer());
        writeAudio(folder, std::string(sound::kLaugh), makeLaugh());
        writeMidi(folder, std::string(sound::kStrongestMusic), composeStrongestLevel());
        writeMidi(folder, std::string(sound::kNormalVictory), composeNormalVictory());
        writeMidi(folder, std::string(sound::kStrongVictory), composeStrongVictory());
        writeMidi(folder, std::string(sound::kEndingMusic), composeCredits());
        // The cues in the order of their list: the centre's, the left's, the right's, each グー, チョキ, パー.
        const float pans[] = {0.0f, -1.0f, 1.0f};
        const CueHand hands[] = {CueHand::Rock, CueHand::Scissors, CueHand::Paper};
        for (std::size_t i = 0; i < sound::kCues.size(); ++i)
            writeAudio(folder, std::string(sound::kCues[i]), makeCue(hands[i % 3], pans[i / 3]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soundpack: %s\n", error.what());
        return 1;
    }
    return 0;
}
