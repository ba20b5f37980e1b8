// Each file name is one playback (not open, sounding, finished): plays start files from their
// beginning unless they are sounding, closes silence one file at once, files sound together, and
// names are found in the working directory of the moment of the play.

#include "EngineHarness.h"
#include "fixtures/Goertzel.h"
#include "fixtures/Mp3Fixture.h"
#include "media/MciError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace media::testing {
namespace {

using fixtures::peakLevel;
using fixtures::sineMp3;
using fixtures::toneLevel;

constexpr float kAmplitude = 0.25f;
constexpr double kPresent = 0.15;  // a tone of kAmplitude measures about 0.25
constexpr double kAbsent = 0.01;

class Playback : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.write("a440.mp3", sineMp3(440, 1.0));
        m_dir.write("b660.mp3", sineMp3(660, 1.0));
        m_dir.write("short.mp3", sineMp3(550, 0.3));
    }

    double level(const std::vector<float>& mix, double hz, double from, double seconds) const
    {
        return toneLevel(mix, hz, kRate, framesOf(from), framesOf(seconds));
    }

    // The first `seconds` of `name` played on an engine of its own, for the test's engine to be held to.
    static std::vector<float> renderedAlone(const std::string& name, double seconds)
    {
        auto reference = manualEngine();
        reference->play(name);
        EngineProbe(*reference).waitIdle();
        return renderSeconds(*reference, seconds);
    }

    ScratchDir m_dir;
    WorkingDirectory m_cwd{m_dir.path()};
    std::unique_ptr<AudioEngine> m_engine = manualEngine();
    EngineProbe m_probe{*m_engine};
};

TEST_F(Playback, StateTableOfOnePlayback)
{
    AudioEngine& engine = *m_engine;
    const EngineProbe& probe = m_probe;
    EXPECT_EQ(probe.status("short.mp3"), PlaybackStatus::NotOpen);
    EXPECT_EQ(engine.close("short.mp3"), Ok);  // closing what is not open does nothing
    EXPECT_EQ(probe.status("short.mp3"), PlaybackStatus::NotOpen);

    EXPECT_EQ(engine.play("short.mp3"), Ok);
    EXPECT_EQ(probe.status("short.mp3"), PlaybackStatus::Loading);
    probe.waitIdle();
    renderSeconds(engine, 0.1);
    EXPECT_EQ(probe.status("short.mp3"), PlaybackStatus::Sounding);
    EXPECT_EQ(engine.play("short.mp3"), Ok);
    EXPECT_EQ(probe.status("short.mp3"), PlaybackStatus::Sounding);

    renderSeconds(engine, 0.3);
    EXPECT_EQ(probe.status("short.mp3"), PlaybackStatus::Finished);
    EXPECT_EQ(engine.play("short.mp3"), Ok);
    probe.waitIdle();
    renderSeconds(engine, 0.01);
    EXPECT_EQ(probe.status("short.mp3"), PlaybackStatus::Sounding);

    EXPECT_EQ(engine.close("short.mp3"), Ok);
    EXPECT_EQ(probe.status("short.mp3"), PlaybackStatus::NotOpen);
    EXPECT_EQ(engine.close("short.mp3"), Ok);  // a second close finds nothing open
    renderSeconds(engine, 0.5);
    EXPECT_EQ(probe.status("short.mp3"), PlaybackStatus::NotOpen);

    EXPECT_EQ(engine.play("short.mp3"), Ok);
    probe.waitIdle();
    renderSeconds(engine, 0.5);
    EXPECT_EQ(probe.status("short.mp3"), PlaybackStatus::Finished);
    EXPECT_EQ(engine.close("short.mp3"), Ok);  // closing a finished file releases it
    EXPECT_EQ(probe.status("short.mp3"), PlaybackStatus::NotOpen);
}

TEST_F(Playback, TwoFilesSoundTogether)
{
    m_engine->play("a440.mp3");
    m_engine->play("b660.mp3");
    m_probe.waitIdle();
    const std::vector<float> both = renderSeconds(*m_engine, 0.5);
    EXPECT_GT(level(both, 440, 0.05, 0.4), kPresent);
    EXPECT_GT(level(both, 660, 0.05, 0.4), kPresent);

    auto alone = manualEngine();
    EngineProbe aloneProbe(*alone);
    alone->play("a440.mp3");
    aloneProbe.waitIdle();
    const std::vector<float> one = renderSeconds(*alone, 0.5);
    EXPECT_GT(level(one, 440, 0.05, 0.4), kPresent);
    EXPECT_LT(level(one, 660, 0.05, 0.4), kAbsent);
}

TEST_F(Playback, CloseSilencesItsFileAtOnceAndNoOther)
{
    m_engine->play("a440.mp3");
    m_engine->play("b660.mp3");
    m_probe.waitIdle();
    renderSeconds(*m_engine, 0.2);
    m_engine->close("a440.mp3");
    std::vector<float> after = renderSeconds(*m_engine, 0.3);
    const double fade = static_cast<double>(Mixer::kBlockFrames) / kRate;
    EXPECT_LT(level(after, 440, fade, 0.25), kAbsent);
    EXPECT_GT(level(after, 660, fade, 0.25), kPresent);
    EXPECT_EQ(m_probe.status("a440.mp3"), PlaybackStatus::NotOpen);
    EXPECT_EQ(m_probe.status("b660.mp3"), PlaybackStatus::Sounding);
}

TEST_F(Playback, CloseFadeIsOneBlockLong)
{
    m_engine->play("a440.mp3");
    m_probe.waitIdle();
    renderSeconds(*m_engine, 0.1);
    m_engine->close("a440.mp3");
    const std::vector<float> after = renderSeconds(*m_engine, 0.1);
    EXPECT_GT(peakLevel(after, 0, 64), 0.1f);  // still near full level as the fade begins
    EXPECT_EQ(peakLevel(after, Mixer::kBlockFrames, framesOf(0.1) - Mixer::kBlockFrames), 0.0f);
}

TEST_F(Playback, FinishedFileStartsAgainFromItsBeginning)
{
    m_engine->play("short.mp3");
    m_probe.waitIdle();
    const std::vector<float> first = renderSeconds(*m_engine, 0.5);
    ASSERT_EQ(m_probe.status("short.mp3"), PlaybackStatus::Finished);
    EXPECT_GT(level(first, 550, 0.05, 0.2), kPresent);
    EXPECT_EQ(peakLevel(first, framesOf(0.31), framesOf(0.19)), 0.0f);  // it ended at its length

    EXPECT_EQ(m_engine->play("short.mp3"), Ok);
    m_probe.waitIdle();
    const std::vector<float> second = renderSeconds(*m_engine, 0.5);
    EXPECT_EQ(first, second);
}

TEST_F(Playback, SoundingFileIsNotRestartedByASecondPlay)
{
    const std::vector<float> straight = renderedAlone("a440.mp3", 1.2);

    m_engine->play("a440.mp3");
    m_probe.waitIdle();
    std::vector<float> mix = renderSeconds(*m_engine, 0.4);
    EXPECT_EQ(m_engine->play("a440.mp3"), Ok);
    m_probe.waitIdle();
    renderInto(*m_engine, mix, framesOf(0.8));
    EXPECT_EQ(mix, straight);
    EXPECT_EQ(m_probe.status("a440.mp3"), PlaybackStatus::Finished);
}

TEST_F(Playback, CloseThenPlayStartsFromTheBeginning)
{
    const std::vector<float> fresh = renderedAlone("a440.mp3", 0.2);

    m_engine->play("a440.mp3");
    m_probe.waitIdle();
    renderSeconds(*m_engine, 0.3);
    m_engine->close("a440.mp3");
    renderSeconds(*m_engine, 0.1);  // past the fade
    m_engine->play("a440.mp3");
    m_probe.waitIdle();
    EXPECT_EQ(renderSeconds(*m_engine, 0.2), fresh);
}

TEST_F(Playback, CloseBeforeTheWorkerLoadsKeepsItSilent)
{
    m_engine->play("a440.mp3");
    m_engine->close("a440.mp3");
    m_probe.waitIdle();
    EXPECT_EQ(peakLevel(renderSeconds(*m_engine, 0.3), 0, framesOf(0.3)), 0.0f);
    EXPECT_EQ(m_probe.status("a440.mp3"), PlaybackStatus::NotOpen);
}

TEST_F(Playback, PlaysAskedForWhileTheOutputIsHeldStartWhenItOpens)
{
    EngineConfig config = manualConfig();
    config.outputHold = std::chrono::hours(1);
    AudioEngine engine(config);
    EngineProbe probe(engine);
    EXPECT_EQ(engine.play("a440.mp3"), Ok);
    EXPECT_EQ(probe.status("a440.mp3"), PlaybackStatus::Loading);
    EXPECT_EQ(probe.sampleRate(), 0);  // no output yet
    engine.openOutputNow();
    probe.waitIdle();  // without the go this would wait out the hour
    EXPECT_EQ(probe.sampleRate(), kRate);
    EXPECT_GT(level(renderSeconds(engine, 0.5), 440, 0.1, 0.3), kPresent);

    // An engine that goes while still held neither opens its output nor waits for the hold to pass.
    AudioEngine gone(config);
    gone.play("b660.mp3");
}

TEST_F(Playback, NamesAreFoundInTheWorkingDirectoryOfThePlay)
{
    ScratchDir elsewhere;
    const std::vector<std::string> before = m_dir.listing();
    {
        WorkingDirectory other(elsewhere.path());
        EXPECT_EQ(m_engine->play("a440.mp3"), Ok);
        m_probe.waitIdle();
        EXPECT_EQ(m_probe.workerError("a440.mp3"), FileNotFound);
        EXPECT_EQ(peakLevel(renderSeconds(*m_engine, 0.2), 0, framesOf(0.2)), 0.0f);
        // A name with a folder part is taken as it stands, relative or absolute.
        EXPECT_EQ(m_engine->play(m_dir.file("b660.mp3")), Ok);
        EXPECT_EQ(m_engine->play("../" + m_dir.path().substr(m_dir.path().rfind('/') + 1) + "/short.mp3"), Ok);
        m_probe.waitIdle();
        const std::vector<float> mix = renderSeconds(*m_engine, 0.2);
        EXPECT_GT(level(mix, 660, 0.02, 0.15), kPresent);
        EXPECT_GT(level(mix, 550, 0.02, 0.15), kPresent);
        EXPECT_LT(level(mix, 440, 0.02, 0.15), kAbsent);
    }
    // The folder is the one of the moment of the play, even if the process moves on before the worker reads.
    EXPECT_EQ(m_engine->play("a440.mp3"), Ok);
    {
        WorkingDirectory other(elsewhere.path());
        m_probe.waitIdle();
        EXPECT_GT(level(renderSeconds(*m_engine, 0.2), 440, 0.02, 0.15), kPresent);
    }
    EXPECT_EQ(m_dir.listing(), before);  // nothing is ever written
    EXPECT_TRUE(elsewhere.listing().empty());
}

TEST_F(Playback, OtherSampleRatesAreResampledToTheOutput)
{
    m_dir.write("slow.mp3", sineMp3(440, 0.5, 44100));
    m_dir.write("low.mp3", sineMp3(440, 0.5, 22050));
    for (const char* name : {"slow.mp3", "low.mp3"}) {
        auto engine = manualEngine();
        EngineProbe probe(*engine);
        engine->play(name);
        probe.waitIdle();
        const std::vector<float> mix = renderSeconds(*engine, 0.7);
        EXPECT_GT(level(mix, 440, 0.05, 0.4), kPresent) << name;
        EXPECT_LT(level(mix, 440.0 * 48000 / 44100, 0.05, 0.4), 0.05) << name;
        // The tone lasts its half second at the new rate, give or take an MP3 frame of edge.
        EXPECT_GT(peakLevel(mix, framesOf(0.48), framesOf(0.01)), 0.1f) << name;
        EXPECT_EQ(peakLevel(mix, framesOf(0.52), framesOf(0.15)), 0.0f) << name;
        EXPECT_EQ(probe.status(name), PlaybackStatus::Finished) << name;
    }
}

// Silence after a limited passage leaves nothing behind once the limiter has released: the next loud
// sound is limited exactly as by a fresh engine.
TEST_F(Playback, SilenceAfterLimitingLeavesTheNextSoundAsAFreshEngineWould)
{
    m_dir.write("loud300.mp3", sineMp3(300, 0.3, kRate, 0.9f));
    m_dir.write("loud450.mp3", sineMp3(450, 0.3, kRate, 0.9f));
    auto loudPair = [](AudioEngine& engine) {
        EngineProbe probe(engine);
        engine.close("loud300.mp3");
        engine.close("loud450.mp3");
        engine.play("loud300.mp3");
        engine.play("loud450.mp3");
        probe.waitIdle();
        return renderSeconds(engine, 0.35);
    };
    const std::vector<float> fresh = loudPair(*m_engine);
    for (const double silence : {0.3, 1.0, 3.0}) {  // the release ends ~0.25 s after the sounds
        std::unique_ptr<AudioEngine> engine = manualEngine();
        loudPair(*engine);
        renderSeconds(*engine, silence);
        EXPECT_EQ(loudPair(*engine), fresh) << silence;
    }
}

TEST_F(Playback, LoudOverlapsAreLimitedNotClipped)
{
    const double tones[] = {300, 450, 700, 1100};
    for (const double hz : tones)
        m_dir.write(std::to_string(static_cast<int>(hz)) + ".mp3", sineMp3(hz, 1.0, kRate, 0.9f));
    for (const double hz : tones) m_engine->play(std::to_string(static_cast<int>(hz)) + ".mp3");
    m_probe.waitIdle();
    const std::vector<float> mix = renderSeconds(*m_engine, 0.8);
    EXPECT_LE(peakLevel(mix, 0, framesOf(0.8)), Limiter::kCeiling + 1e-6f);
    for (const double hz : tones) EXPECT_GT(level(mix, hz, 0.3, 0.4), 0.1) << hz;

    // The same sum clipped at the ceiling, as a mixer without a limiter would leave it: crackle is the
    // power that lies outside the four tones.
    std::vector<float> clipped(mix.size());
    for (std::size_t i = 0; i < clipped.size() / 2; ++i) {
        double sum = 0.0;
        for (const double hz : tones)
            sum += 0.9 * std::sin(2.0 * 3.14159265358979 * hz * static_cast<double>(i) / kRate);
        clipped[2 * i] = clipped[2 * i + 1] = static_cast<float>(std::clamp(sum, -0.89, 0.89));
    }
    auto distortion = [&](const std::vector<float>& signal) {
        const std::size_t first = framesOf(0.3);
        const std::size_t count = framesOf(0.4);  // a whole number of periods of every tone
        double total = 0.0;
        for (std::size_t i = first; i < first + count; ++i) total += signal[2 * i] * signal[2 * i];
        total /= static_cast<double>(count);
        double tonal = 0.0;
        for (const double hz : tones) tonal += std::pow(level(signal, hz, 0.3, 0.4), 2) / 2.0;
        return (total - tonal) / total;
    };
    EXPECT_GT(distortion(clipped), 0.01);
    EXPECT_LT(distortion(mix), 0.001);
}

}  // namespace
}  // namespace media::testing
