// A well-formed file built to stall the synthesizer (a million notes at once, a flood of resets, many
// busy tracks) is refused on the worker at once: another file played right after it is heard from the
// first block of the mix, and a close still silences within one block. One that passes the check by a
// tempo trick plays, and holds up no other sound while it does.

#include "EngineHarness.h"
#include "fixtures/Goertzel.h"
#include "fixtures/MidiFixture.h"
#include "fixtures/Mp3Fixture.h"
#include "media/MciError.h"
#include "media/mix/Mixer.h"

#include <gtest/gtest.h>

#include <functional>

namespace media::testing {
namespace {

using fixtures::peakLevel;
using fixtures::toneLevel;

struct Hostile {
    std::string name;
    std::function<std::vector<unsigned char>()> make;
};

const std::vector<Hostile>& hostileFiles()
{
    static const std::vector<Hostile> files = {
        {"million-notes.mid", [] { return fixtures::tickZeroNotesMidi(1000000); }},
        {"resets.mid", [] { return fixtures::sysexFloodMidi(200000); }},
        {"many-tracks.mid", [] { return fixtures::manyTracksMidi(128, 500); }},
    };
    return files;
}

// Far longer than the refusal takes, far shorter than the seconds such a file held the worker for.
constexpr auto kRefusalGuard = std::chrono::seconds(3);
constexpr double kPresent = 0.02;

TEST(HostileFiles, IsRefusedWithoutHoldingUpAnotherPlayOrClose)
{
    ScratchDir dir;
    const WorkingDirectory cwd(dir.path());
    dir.write("tone.mp3", fixtures::sineMp3(660, 1.0));
    dir.write("song.mid", fixtures::singleNoteMidi(73, 69, 0, 1500));
    for (const Hostile& file : hostileFiles()) {
        SCOPED_TRACE(file.name);
        dir.write(file.name, file.make());
        auto engine = manualEngine();
        EngineProbe probe(*engine);
        EXPECT_EQ(engine->play(file.name), Ok);
        EXPECT_EQ(engine->play("tone.mp3"), Ok);
        EXPECT_EQ(engine->play("song.mid"), Ok);
        ASSERT_TRUE(probe.waitUntil([&] { return probe.status(file.name) == PlaybackStatus::Failed; }, kRefusalGuard));
        EXPECT_EQ(probe.workerError(file.name), UnplayableFile);
        probe.waitIdle();

        std::vector<float> mix;
        renderInto(*engine, mix, Mixer::kBlockFrames);
        EXPECT_GT(peakLevel(mix, 0, Mixer::kBlockFrames), 0.1f);  // the MP3 from the first block on
        renderInto(*engine, mix, framesOf(0.5));
        EXPECT_GT(toneLevel(mix, 660, kRate, framesOf(0.05), framesOf(0.1)), kPresent);
        EXPECT_GT(toneLevel(mix, 440, kRate, framesOf(0.2), framesOf(0.1)), kPresent);

        engine->close("tone.mp3");
        engine->close("song.mid");
        std::vector<float> after;
        renderInto(*engine, after, 2 * Mixer::kBlockFrames);
        EXPECT_EQ(peakLevel(after, Mixer::kBlockFrames, Mixer::kBlockFrames), 0.0f);
    }
}

TEST(HostileFiles, ATempoTrickPlaysWithoutHoldingUpAnotherPlayOrClose)
{
    ScratchDir dir;
    const WorkingDirectory cwd(dir.path());
    dir.write("tone.mp3", fixtures::sineMp3(660, 1.0));
    const std::pair<const char*, fixtures::TempoTrick> tricks[] = {
        {"resets.mid", fixtures::TempoTrick::Resets},
        {"notes.mid", fixtures::TempoTrick::Notes},
        {"mixed.mid", fixtures::TempoTrick::Mixed},
        {"tempo-track.mid", fixtures::TempoTrick::TempoOnAnotherTrack},
    };
    for (const auto& [name, trick] : tricks) {
        SCOPED_TRACE(name);
        dir.write(name, fixtures::tempoTrickMidi(trick));
        auto engine = manualEngine();
        EngineProbe probe(*engine);
        EXPECT_EQ(engine->play(name), Ok);
        probe.waitIdle();
        std::vector<float> mix;
        renderInto(*engine, mix, framesOf(0.2));  // where the whole flood fell due before
        ASSERT_EQ(probe.status(name), PlaybackStatus::Sounding);

        EXPECT_EQ(engine->play("tone.mp3"), Ok);
        probe.waitIdle();
        std::vector<float> heard;
        renderInto(*engine, heard, Mixer::kBlockFrames);
        EXPECT_GT(toneLevel(heard, 660, kRate, 0, Mixer::kBlockFrames), kPresent);
        EXPECT_EQ(probe.status(name), PlaybackStatus::Sounding);

        engine->close("tone.mp3");
        engine->close(name);
        std::vector<float> after;
        renderInto(*engine, after, 2 * Mixer::kBlockFrames);
        EXPECT_EQ(peakLevel(after, Mixer::kBlockFrames, Mixer::kBlockFrames), 0.0f);
    }
}

}  // namespace
}  // namespace media::testing
