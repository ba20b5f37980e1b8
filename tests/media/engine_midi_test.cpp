// MIDI playbacks each get a synthesizer of their own: two sound together, a close silences only its
// own, a song ends when its events are sent and it has gone quiet, a sound outlasting its song's events
// fades out at the tail limit, a play that comes before the soundfont has loaded starts when it has, and
// asks for the soundfont at once if it was left to wait, the soundfont goes once MIDI has ended and loads
// again for the next song, and its load starts no threads.

#include "EngineHarness.h"
#include "fixtures/Goertzel.h"
#include "fixtures/MidiFixture.h"
#include "fixtures/Mp3Fixture.h"
#include "fixtures/SoundfontFixture.h"
#include "media/MciError.h"
#include "media/midi/MidiVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace media::testing {
namespace {

using fixtures::MidiTrack;
using fixtures::midiFile;
using fixtures::peakLevel;
using fixtures::singleNoteMidi;
using fixtures::toneLevel;

constexpr int kFlute = 73;
constexpr double kA4 = 440.0;      // key 69
constexpr double kE5 = 659.255;    // key 76
constexpr double kPresent = 0.02;  // a flute note at velocity 100 measures about 0.05
constexpr double kAbsent = 0.003;

class MidiPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.write("a.mid", singleNoteMidi(kFlute, 69, 0, 1500));
        m_dir.write("e.mid", singleNoteMidi(kFlute, 76, 0, 1500));
    }

    // Averaged over tenth-of-a-second windows, wide enough for the soundfont's slightly sharp or flat samples.
    static double level(const std::vector<float>& mix, double hz, double from, double seconds)
    {
        const std::size_t window = framesOf(0.1);
        const std::size_t windows = std::max<std::size_t>(1, framesOf(seconds) / window);
        double sum = 0.0;
        for (std::size_t w = 0; w < windows; ++w) sum += toneLevel(mix, hz, kRate, framesOf(from) + w * window, window);
        return sum / static_cast<double>(windows);
    }

    // Renders block by block until `name` has finished; returns the frame at which it was seen finished.
    static std::size_t renderUntilFinished(AudioEngine& engine, const std::string& name, std::vector<float>& mix,
                                           double limitSeconds)
    {
        EngineProbe probe(engine);
        while (mix.size() / 2 < framesOf(limitSeconds)) {
            renderInto(engine, mix, Mixer::kBlockFrames);
            if (probe.status(name) == PlaybackStatus::Finished) return mix.size() / 2;
        }
        return 0;
    }

    // Plays `song` as blip.mid and renders until it has finished, into `mix`; returns the frame at which
    // it was seen finished (0: not within 5 s).
    std::size_t playToTheEnd(AudioEngine& engine, const std::vector<unsigned char>& song, std::vector<float>& mix) const
    {
        m_dir.write("blip.mid", song);
        engine.play("blip.mid");
        EngineProbe(engine).waitIdle();
        return renderUntilFinished(engine, "blip.mid", mix, 5.0);
    }

    ScratchDir m_dir;
    WorkingDirectory m_cwd{m_dir.path()};
};

// The audio side hands an ended song back and the worker, woken by it, returns its synthesizer to the
// pool at once: no later play is needed to collect it.
TEST_F(MidiPlayback, AnEndedSongsSynthesizerGoesBackToThePoolByItself)
{
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    engine->play("a.mid");
    probe.waitIdle();
    EXPECT_EQ(probe.synthsLent(), 1u);
    std::vector<float> mix;
    ASSERT_GT(renderUntilFinished(*engine, "a.mid", mix, 10.0), 0u);
    EXPECT_TRUE(probe.waitUntil([&] { return probe.synthsLent() == 0; }, std::chrono::seconds(10)));
}

TEST_F(MidiPlayback, TwoSongsSoundTogetherOnTheirOwnSynthesizers)
{
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    engine->play("a.mid");
    engine->play("e.mid");
    probe.waitIdle();
    const std::vector<float> both = renderSeconds(*engine, 1.0);
    EXPECT_GT(level(both, kA4, 0.1, 0.8), kPresent);
    EXPECT_GT(level(both, kE5, 0.1, 0.8), kPresent);
    EXPECT_EQ(probe.synthsCreated(), 2u);

    auto alone = manualEngine();
    EngineProbe aloneProbe(*alone);
    alone->play("e.mid");
    aloneProbe.waitIdle();
    const std::vector<float> one = renderSeconds(*alone, 1.0);
    EXPECT_LT(level(one, kA4, 0.1, 0.8), kAbsent);
    EXPECT_GT(level(one, kE5, 0.1, 0.8), kPresent);
}

TEST_F(MidiPlayback, CloseSilencesOneSongAndNotTheOther)
{
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    engine->play("a.mid");
    engine->play("e.mid");
    probe.waitIdle();
    renderSeconds(*engine, 0.3);
    engine->close("a.mid");
    const std::vector<float> after = renderSeconds(*engine, 0.6);
    EXPECT_LT(level(after, kA4, 0.02, 0.5), kAbsent);
    EXPECT_GT(level(after, kE5, 0.02, 0.5), kPresent);
}

TEST_F(MidiPlayback, SongEndsAQuarterSecondAfterItFallsSilent)
{
    auto engine = manualEngine();
    std::vector<float> mix;
    const std::size_t finishedAt = playToTheEnd(*engine, singleNoteMidi(kFlute, 69, 0, 300), mix);
    ASSERT_GT(finishedAt, 0u);
    std::size_t lastHeard = 0;
    for (std::size_t i = 0; i < finishedAt; ++i) {
        if (std::max(std::fabs(mix[2 * i]), std::fabs(mix[2 * i + 1])) >= MidiVoice::kQuietLevel) lastHeard = i;
    }
    EXPECT_GT(lastHeard, framesOf(0.3));  // the release tail is heard out
    const double quiet = static_cast<double>(finishedAt - lastHeard) / kRate;
    EXPECT_GE(quiet, MidiVoice::kQuietSeconds);
    EXPECT_LT(quiet, MidiVoice::kQuietSeconds + 2.0 * Mixer::kBlockFrames / kRate);
}

TEST_F(MidiPlayback, SilenceBeforeTheLastEventIsNotTheEnd)
{
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    m_dir.write("late.mid", singleNoteMidi(kFlute, 69, 1200, 200));
    engine->play("late.mid");
    probe.waitIdle();
    std::vector<float> mix = renderSeconds(*engine, 1.0);
    EXPECT_EQ(probe.status("late.mid"), PlaybackStatus::Sounding);
    EXPECT_LT(peakLevel(mix, 0, framesOf(1.0)), MidiVoice::kQuietLevel);
    renderInto(*engine, mix, framesOf(0.4));
    EXPECT_GT(level(mix, kA4, 1.22, 0.15), kPresent);
}

TEST_F(MidiPlayback, FinishedSongStartsAgainFromItsBeginning)
{
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    std::vector<float> mix;
    ASSERT_GT(playToTheEnd(*engine, singleNoteMidi(kFlute, 69, 0, 200), mix), 0u);
    EXPECT_EQ(engine->play("blip.mid"), Ok);
    probe.waitIdle();
    const std::vector<float> again = renderSeconds(*engine, 0.2);
    EXPECT_GT(level(again, kA4, 0.02, 0.17), kPresent);
}

// A sound that outlasts its song's events by more than the tail limit, here a release of about 100 s,
// sounds until the limit, fades out there and ends the song.
TEST_F(MidiPlayback, SoundOutlastingTheEventsIsFadedOutAtTheTailLimit)
{
    m_dir.write("long-release.sf2", fixtures::sineSoundfont(8000));
    m_dir.write("released.mid", singleNoteMidi(0, 69, 0, 100));
    auto engine = manualEngine(m_dir.file("long-release.sf2"));
    EngineProbe probe(*engine);
    engine->play("released.mid");
    probe.waitIdle();
    std::vector<float> mix;
    const double eventsEnd = 0.1;
    const std::size_t finishedAt =
        renderUntilFinished(*engine, "released.mid", mix, eventsEnd + MidiVoice::kMaxTailSeconds + 2.0);
    ASSERT_GT(finishedAt, 0u);
    EXPECT_GT(finishedAt, framesOf(eventsEnd + MidiVoice::kMaxTailSeconds));
    EXPECT_LT(finishedAt, framesOf(eventsEnd + MidiVoice::kMaxTailSeconds + 0.1));
    EXPECT_GT(level(mix, kA4, eventsEnd + MidiVoice::kMaxTailSeconds - 0.5, 0.3), kPresent);  // sounding until then
    EXPECT_EQ(peakLevel(mix, finishedAt, mix.size() / 2 - finishedAt), 0.0f);
}

// A note the song never releases sounds no longer than the tail limit. FluidSynth 2.3 holds it until
// the engine fades it there; from 2.3.4 on (Debian 13's 2.4) FluidSynth itself releases it at the song's end.
TEST_F(MidiPlayback, NoteNeverReleasedEndsByTheTailLimit)
{
    MidiTrack track;
    track.program(0, 0, 19).noteOn(0, 0, 69).end(100);
    m_dir.write("held.mid", midiFile({track}, 0));
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    engine->play("held.mid");
    probe.waitIdle();
    std::vector<float> mix;
    const std::size_t finishedAt = renderUntilFinished(*engine, "held.mid", mix, MidiVoice::kMaxTailSeconds + 2.0);
    ASSERT_GT(finishedAt, 0u);
    EXPECT_LT(finishedAt, framesOf(0.1 + MidiVoice::kMaxTailSeconds + 0.1));
    EXPECT_GT(peakLevel(mix, 0, framesOf(0.1)), 0.01f);
    EXPECT_EQ(peakLevel(mix, finishedAt, mix.size() / 2 - finishedAt), 0.0f);
}

TEST_F(MidiPlayback, PlayBeforeTheSoundfontIsReadyStartsWhenItIs)
{
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    EXPECT_EQ(engine->play("a.mid"), Ok);  // the soundfont takes tens of milliseconds to load
    probe.waitIdle();
    EXPECT_EQ(probe.soundfontState(), SynthPool::State::Ready);
    EXPECT_GT(level(renderSeconds(*engine, 0.5), kA4, 0.1, 0.35), kPresent);
}

TEST_F(MidiPlayback, AMidiPlayCutsTheSoundfontsWaitShort)
{
    EngineConfig config = manualConfig();
    config.soundfontDelay = std::chrono::hours(1);
    AudioEngine engine(config);
    EngineProbe probe(engine);
    probe.waitIdle();
    EXPECT_EQ(probe.soundfontState(), SynthPool::State::Loading);
    EXPECT_EQ(engine.play("a.mid"), Ok);
    probe.waitIdle();  // would wait the hour out if the play did not start the load
    EXPECT_EQ(probe.soundfontState(), SynthPool::State::Ready);
    EXPECT_GT(level(renderSeconds(engine, 0.5), kA4, 0.1, 0.35), kPresent);
}

TEST_F(MidiPlayback, SoundfontGoesOnceMidiHasEndedAndLoadsAgainForTheNextSong)
{
    m_dir.write("long.mid", singleNoteMidi(kFlute, 76, 0, 4000));
    EngineConfig config = manualConfig();
    config.midiKeep = std::chrono::milliseconds(20);
    AudioEngine engine(config);
    EngineProbe probe(engine);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The shorter song ends first, whichever synthesizer it has: the other still plays the soundfont.
        engine.play("long.mid");
        engine.play("a.mid");
        probe.waitIdle();
        ASSERT_EQ(probe.soundfontState(), SynthPool::State::Ready);
        std::vector<float> mix;
        ASSERT_GT(renderUntilFinished(engine, "a.mid", mix, 5.0), 0u);
        EXPECT_EQ(probe.status("long.mid"), PlaybackStatus::Sounding);
        EXPECT_EQ(probe.soundfontState(), SynthPool::State::Ready);
        const double aEnded = static_cast<double>(mix.size() / 2) / kRate;
        ASSERT_GT(renderUntilFinished(engine, "long.mid", mix, 8.0), 0u);
        EXPECT_GT(level(mix, kA4, 0.1, 1.0), kPresent);
        EXPECT_GT(level(mix, kE5, aEnded, 0.3), kPresent);
        EXPECT_TRUE(probe.waitUntil([&] { return probe.soundfontState() == SynthPool::State::Loading; },
                                    std::chrono::seconds(10)));
        EXPECT_EQ(probe.synthsCreated(), 0u);
    }
}

TEST_F(MidiPlayback, LoadingTheSoundfontLeavesNoThreadsBehind)
{
    const auto threads = [] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
        return count;
    };
    EngineConfig config = manualConfig();
    config.soundfontDelay = EngineConfig::kNever;
    AudioEngine engine(config);
    EngineProbe probe(engine);
    probe.waitIdle();
    const std::size_t before = threads();
    engine.play("a.mid");
    probe.waitIdle();
    ASSERT_EQ(probe.soundfontState(), SynthPool::State::Ready);
    EXPECT_EQ(threads(), before);  // FluidSynth's OpenMP would otherwise start one per core
}

TEST_F(MidiPlayback, MissingSoundfontSilencesMidiAndNothingElse)
{
    m_dir.write("tone.mp3", fixtures::sineMp3(kE5, 1.0));
    auto engine = manualEngine(m_dir.file("no-such-soundfont.sf2"));
    EngineProbe probe(*engine);
    EXPECT_EQ(engine->play("a.mid"), Ok);
    EXPECT_EQ(engine->play("tone.mp3"), Ok);
    probe.waitIdle();
    EXPECT_EQ(probe.soundfontState(), SynthPool::State::Failed);
    EXPECT_EQ(probe.status("a.mid"), PlaybackStatus::Failed);
    const std::vector<float> mix = renderSeconds(*engine, 0.5);
    EXPECT_LT(level(mix, kA4, 0.05, 0.4), kAbsent);
    EXPECT_GT(level(mix, kE5, 0.05, 0.4), 0.15);
    EXPECT_EQ(probe.status("tone.mp3"), PlaybackStatus::Sounding);
}

TEST_F(MidiPlayback, SoundfontThatIsNoSoundfontFailsTheSameWay)
{
    m_dir.write("fake.sf2", fixtures::singleNoteMidi(0, 60, 0, 10));
    auto engine = manualEngine(m_dir.file("fake.sf2"));
    EngineProbe probe(*engine);
    engine->play("a.mid");
    probe.waitIdle();
    EXPECT_EQ(probe.status("a.mid"), PlaybackStatus::Failed);
    EXPECT_EQ(peakLevel(renderSeconds(*engine, 0.3), 0, framesOf(0.3)), 0.0f);
}

TEST_F(MidiPlayback, ResetMessageInOneSongLeavesTheOtherAlone)
{
    MidiTrack reset;  // a GM reset a moment in, then silence to the end
    reset.event(200, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}).end(1000);
    m_dir.write("reset.mid", midiFile({reset}, 0));
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    engine->play("a.mid");
    engine->play("reset.mid");
    probe.waitIdle();
    const std::vector<float> mix = renderSeconds(*engine, 1.0);
    EXPECT_GT(level(mix, kA4, 0.4, 0.5), kPresent);
}

}  // namespace
}  // namespace media::testing
