// An output that is lost (its device went away) is made again after a short wait, and again with longer
// waits while that fails; meanwhile the mix plays on at real-time pace, so that a sound goes on where it
// is now when the output is back; a loss in silence leaves the output closed until the next play.

#include "EngineHarness.h"
#include "fixtures/Goertzel.h"
#include "fixtures/Mp3Fixture.h"
#include "media/MciError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace media::testing {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr double kFirstSeconds = 0.5;   // the song's first tone, 440 Hz
constexpr double kSecondSeconds = 2.5;  // then 880 Hz
constexpr auto kWait = std::chrono::seconds(10);

class LostOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<float> song = fixtures::sineFrames(440, kFirstSeconds, kRate, 0.25f);
        const std::vector<float> second = fixtures::sineFrames(880, kSecondSeconds, kRate, 0.25f);
        song.insert(song.end(), second.begin(), second.end());
        m_dir.write("song.mp3", fixtures::encodeMp3(song, kRate));
        m_dir.write("blip.mp3", fixtures::sineMp3(660, 0.2));
    }

    std::unique_ptr<AudioEngine> engine(milliseconds retry, milliseconds limit, milliseconds idle = milliseconds(3000))
    {
        EngineConfig config = manualConfig(m_dir.file("no-soundfont.sf2"));
        config.madeOutput = manualOutput(m_device);
        config.outputRetry = retry;
        config.outputRetryLimit = limit;
        config.outputIdle = idle;
        return std::make_unique<AudioEngine>(config);
    }

    // Waits until the engine has put a stand-in in place of the output, or the output back.
    static bool becomes(const EngineProbe& probe, const char* name)
    {
        return probe.waitUntil([&] { return probe.outputName() == name; }, kWait);
    }
    // Waits while the stand-in plays on by itself for `seconds` of the mix.
    static bool playsOnFor(const EngineProbe& probe, double seconds)
    {
        const std::uint64_t from = probe.framesRendered();
        return probe.waitUntil([&] { return probe.framesRendered() - from >= framesOf(seconds); }, kWait);
    }

    std::shared_ptr<ManualDevice> m_device = std::make_shared<ManualDevice>();
    ScratchDir m_dir;
    WorkingDirectory m_cwd{m_dir.path()};
};

TEST_F(LostOutput, ComesBackAndTheSongGoesOnWhereItIsNow)
{
    auto engine = this->engine(milliseconds(20), milliseconds(40));
    EngineProbe probe(*engine);
    ASSERT_EQ(engine->play("song.mp3"), Ok);
    probe.waitIdle();
    ASSERT_EQ(probe.outputName(), "manual");
    std::vector<float> before = renderSeconds(*engine, 0.25);
    EXPECT_GT(fixtures::toneLevel(before, 440, kRate, framesOf(0.05), framesOf(0.2)), 0.1);

    m_device->takeAway();
    ASSERT_TRUE(becomes(probe, "paced"));
    ASSERT_TRUE(playsOnFor(probe, 0.5));  // past the first tone, in real time
    EXPECT_EQ(probe.status("song.mp3"), PlaybackStatus::Sounding);
    const int attempts = m_device->attempts();
    EXPECT_GE(attempts, 2) << "tried again while the device was away";

    m_device->giveBack();
    ASSERT_TRUE(becomes(probe, "manual"));
    EXPECT_EQ(m_device->opened(), 2);
    EXPECT_EQ(probe.sampleRate(), kRate);
    // The song goes on in its second tone: it neither stopped nor started again.
    std::vector<float> after = renderSeconds(*engine, 0.2);
    EXPECT_GT(fixtures::toneLevel(after, 880, kRate, 0, framesOf(0.2)), 0.1);
    EXPECT_LT(fixtures::toneLevel(after, 440, kRate, 0, framesOf(0.2)), 0.01);
    EXPECT_EQ(probe.status("song.mp3"), PlaybackStatus::Sounding);

    // Every frame of it was played once, by the output or by the stand-in.
    const std::uint64_t total = framesOf(kFirstSeconds + kSecondSeconds);
    while (probe.status("song.mp3") == PlaybackStatus::Sounding && probe.framesRendered() < 2 * total)
        renderSeconds(*engine, 0.05);
    EXPECT_EQ(probe.status("song.mp3"), PlaybackStatus::Finished);
    EXPECT_NEAR(static_cast<double>(probe.framesRendered()), static_cast<double>(total), framesOf(0.06));
}

TEST_F(LostOutput, WhileTheDeviceStaysAwayTheWaitsGrowToTheirLimit)
{
    const milliseconds retry(10);
    const milliseconds limit(40);
    auto engine = this->engine(retry, limit);
    EngineProbe probe(*engine);
    ASSERT_EQ(engine->play("song.mp3"), Ok);
    probe.waitIdle();
    renderSeconds(*engine, 0.1);

    m_device->takeAway();
    ASSERT_TRUE(becomes(probe, "paced"));
    const Clock::time_point from = Clock::now();
    const int attemptsFrom = m_device->attempts();
    ASSERT_TRUE(playsOnFor(probe, 0.8));
    const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - from);
    const int attempts = m_device->attempts() - attemptsFrom;
    // Waits of 10, 20, 40, 40, ... ms: about one try per limit, and never more often.
    EXPECT_GE(attempts, waited / (2 * limit)) << "in " << waited.count() << " ms";
    EXPECT_LE(attempts, waited / limit + 3) << "in " << waited.count() << " ms";
    EXPECT_EQ(m_device->opened(), 1);
    EXPECT_EQ(probe.status("song.mp3"), PlaybackStatus::Sounding);
}

TEST_F(LostOutput, InSilenceItStaysClosedUntilTheNextPlay)
{
    auto engine = this->engine(milliseconds(10), milliseconds(20), milliseconds(50));
    EngineProbe probe(*engine);
    probe.waitIdle();
    ASSERT_EQ(probe.outputName(), "manual");

    // Lost with nothing to play: the stand-in closes after the silence, and nothing is tried meanwhile.
    m_device->takeAway();
    // A retry closes the stand-in and opens the next one in one round of the worker: the output is closed
    // for the silence only when it is still closed once the round it was seen in is over.
    const auto closedForSilence = [&] {
        if (probe.outputOpen()) return false;
        engine->worker().waitRound(milliseconds(100));
        return !probe.outputOpen();
    };
    ASSERT_TRUE(probe.waitUntil(closedForSilence, kWait));
    const int attempts = m_device->attempts();
    EXPECT_FALSE(probe.waitUntil([&] { return m_device->attempts() != attempts; }, milliseconds(200)));

    // The next play tries at once: still away, it plays to its end on the stand-in.
    ASSERT_EQ(engine->play("blip.mp3"), Ok);
    probe.waitIdle();
    EXPECT_GE(m_device->attempts(), attempts + 1);
    EXPECT_TRUE(probe.waitUntil([&] { return probe.status("blip.mp3") == PlaybackStatus::Finished; }, kWait));

    // Back: made again by the stand-in's next try, or by the next play once the stand-in has closed.
    m_device->giveBack();
    ASSERT_TRUE(probe.waitUntil([&] { return probe.outputName() == "manual" || !probe.outputOpen(); }, kWait));
    ASSERT_EQ(engine->play("blip.mp3"), Ok);
    probe.waitIdle();
    EXPECT_EQ(probe.outputName(), "manual");
    std::vector<float> heard = renderSeconds(*engine, 0.2);
    EXPECT_GT(fixtures::toneLevel(heard, 660, kRate, framesOf(0.02), framesOf(0.15)), 0.1);
}

}  // namespace
}  // namespace media::testing
