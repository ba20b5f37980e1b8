// A synthesizer that plays the soundfont another one loaded renders every song of the sound pack, and a
// dense General MIDI chord of 64 notes, sample for sample as one that loaded the soundfont itself.

#include "fixtures/MidiFixture.h"
#include "media/MidiFile.h"
#include "media/MidiVoice.h"
#include "media/PlaybackControl.h"
#include "media/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace media::testing {
namespace {

constexpr int kRate = 48000;
using Bytes = std::vector<unsigned char>;

// The whole song on `synth`, to the frame at which the voice says it has ended.
std::vector<float> renderWhole(std::unique_ptr<Synth> synth, const Bytes& song)
{
    const std::optional<MidiInfo> info = inspectMidi(song.data(), song.size());
    EXPECT_TRUE(info.has_value());
    if (!info) return {};
    MidiVoice voice(std::make_shared<PlaybackControl>(), std::move(synth), kRate);
    EXPECT_EQ(voice.start(song, *info), 0);
    std::vector<float> mix;
    std::vector<float> block(2 * 1024);
    while (mix.size() < 2u * 120 * kRate) {
        const std::size_t got = voice.render(block.data(), 1024);
        mix.insert(mix.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * got));
        if (got < 1024) break;
    }
    return mix;
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 64 notes struck at once over eight channels, each on an instrument of its own, held for a second.
Bytes denseChord()
{
    fixtures::MidiTrack track;
    for (int channel = 0; channel < 8; ++channel) track.program(0, channel, channel * 8);
    for (int note = 0; note < 64; ++note) track.noteOn(0, note % 8, 36 + note, 90);
    for (int note = 0; note < 64; ++note) track.noteOff(note == 0 ? 1000 : 0, note % 8, 36 + note);
    track.end(10);
    return fixtures::midiFile({track}, 0);
}

struct Song {
    std::string name;
    Bytes bytes;
};

std::vector<Song> songs()
{
    std::vector<Song> all;
    for (const char* name : {"battle03.mid", "boss07.mid", "mario_clear.mid", "fc(mario3_world_clear).mid"}) {
        all.push_back({name, readFile(std::string(TAMAROKU_SOUND_DIR) + "/" + name)});
    }
    all.push_back({"64-note chord", denseChord()});
    return all;
}

TEST(SharedSoundfont, RendersEverySongAsAnOwnLoadDoes)
{
    const std::string soundfont = defaultSoundfontPath();
    std::unique_ptr<Synth> owner = Synth::create(soundfont, kRate);
    ASSERT_NE(owner, nullptr) << "no soundfont at " << soundfont;
    for (const Song& song : songs()) {
        SCOPED_TRACE(song.name);
        ASSERT_FALSE(song.bytes.empty());
        const std::vector<float> own = renderWhole(Synth::create(soundfont, kRate), song.bytes);
        const std::vector<float> shared = renderWhole(Synth::createSharing(*owner), song.bytes);
        ASSERT_GT(own.size(), 2u * kRate / 2);
        const float peak =
            *std::max_element(own.begin(), own.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_GT(std::fabs(peak), 0.05f);
        ASSERT_EQ(shared.size(), own.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < own.size(); ++i) differing += own[i] != shared[i];
        EXPECT_EQ(differing, 0u);
    }
}

}  // namespace
}  // namespace media::testing
