// libFuzzer target for the sound file loaders: every input goes through the MPEG frame walk and the MP3
// decoder, and through the Standard MIDI File check and, when it passes, a MIDI voice, rendering
// a bounded stretch of audio each way. A crash, a hang or a sanitizer report is a finding.

#include "media/MciError.h"
#include "media/midi/MidiSequence.h"
#include "media/midi/MidiVoice.h"
#include "media/midi/SynthPool.h"
#include "media/mp3/Mp3Voice.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr std::size_t kBlock = 512;
constexpr std::size_t kMaxFrames = kRate / 4;  // a quarter of a second is enough to reach every code path

media::SynthPool& pool()
{
    static media::SynthPool synths(media::defaultSoundfontPath(), kRate, 1);
    static const bool loaded = synths.load(true);
    static_cast<void>(loaded);
    return synths;
}

void renderSome(media::Voice& voice)
{
    std::array<float, 2 * kBlock> buffer{};
    for (std::size_t done = 0; done < kMaxFrames; done += kBlock) {
        const std::size_t got = voice.render(buffer.data(), kBlock);
        if (got > kBlock) __builtin_trap();  // a voice never writes more than it was asked for
        for (std::size_t i = 0; i < 2 * got; ++i) {
            if (std::isnan(buffer[i])) __builtin_trap();
        }
        if (got < kBlock) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    media::silenceSynthLog();
    pool();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    // The reasons are worded as for a player's --verbose: their words are built from the file too.
    std::string why;
    {
        media::Mp3Voice voice(std::make_shared<media::PlaybackControl>());
        if (voice.open(bytes, kRate, &why) == media::Ok) renderSome(voice);
    }
    why.clear();
    // As the engine reads a MIDI file: checked and gathered in one walk, then played from what was gathered.
    std::optional<media::MidiSequence::Inspected> inspected =
        media::MidiSequence::inspected(bytes.data(), bytes.size(), kRate, &why);
    if ((inspected == std::nullopt) == why.empty()) __builtin_trap();  // a refusal says why, and only a refusal
    if (inspected) {
        pool().want(inspected->info.programs);
        pool().load();
        std::unique_ptr<media::Synth> synth = pool().acquire();
        if (!synth) return 0;
        media::MidiVoice voice(std::make_shared<media::PlaybackControl>(), std::move(synth), kRate);
        if (voice.start(std::move(inspected->sequence)) == media::Ok) renderSome(voice);
        pool().release(voice.takeSynth());
    }
    return 0;
}
