// A machine that has no thread to give (a limit on threads, or no address space for a stack) ends
// nothing: each of the engine's threads that cannot start leaves its part silent, the other sounds and
// the engine's owner go on, and the next play tries that thread again.

#include "EngineHarness.h"
#include "fixtures/Goertzel.h"
#include "fixtures/MidiFixture.h"
#include "fixtures/Mp3Fixture.h"
#include "media/MciError.h"
#include "media/system/ThreadStart.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <system_error>

namespace media::testing {
namespace {

using fixtures::toneLevel;

constexpr double kPresent = 0.02;

// Starts threads as std::thread does, except for the roles it is told to refuse, for which it throws
// what std::thread throws when the system has none; counts the attempts by role.
class RefusingStarter {
public:
    void refuse(ThreadRole role, bool refused) { slot(m_refused, role).store(refused); }
    int attempts(ThreadRole role) const { return slot(m_attempts, role).load(); }

    ThreadStarter starter()
    {
        return [this](ThreadRole role, std::function<void()> body) {
            ++slot(m_attempts, role);
            if (slot(m_refused, role).load())
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "refused");
            return std::thread(std::move(body));
        };
    }

private:
    template <typename T>
    static T& slot(std::array<T, 3>& all, ThreadRole role)
    {
        return all.at(static_cast<std::size_t>(role));
    }
    template <typename T>
    static const T& slot(const std::array<T, 3>& all, ThreadRole role)
    {
        return all.at(static_cast<std::size_t>(role));
    }

    std::array<std::atomic<bool>, 3> m_refused{};
    std::array<std::atomic<int>, 3> m_attempts{};
};

class NoThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.write("tone.mp3", fixtures::sineMp3(660, 2.0));
        m_dir.write("blip.mp3", fixtures::sineMp3(660, 0.2));
        m_dir.write("song.mid", fixtures::singleNoteMidi(73, 69, 0, 1500));
    }

    // The engine on the manual output, its threads started by the refusing starter (which outlives it).
    std::unique_ptr<AudioEngine> engine()
    {
        EngineConfig config = manualConfig();
        config.startThread = m_starter.starter();
        return std::make_unique<AudioEngine>(config);
    }

    RefusingStarter m_starter;  // first: the engines made from it go before it does
    ScratchDir m_dir;
    WorkingDirectory m_cwd{m_dir.path()};
};

TEST_F(NoThread, WithoutItsWorkerTheEngineIsSilentAndTheNextPlayStartsIt)
{
    m_starter.refuse(ThreadRole::Worker, true);
    auto engine = this->engine();
    EngineProbe probe(*engine);
    // The play returns at once, as every play does; it fails without waiting for a thread that is not there.
    EXPECT_EQ(engine->play("tone.mp3"), Ok);
    EXPECT_EQ(probe.status("tone.mp3"), PlaybackStatus::Failed);
    EXPECT_EQ(probe.workerError("tone.mp3"), DeviceNotReady);
    EXPECT_EQ(m_starter.attempts(ThreadRole::Worker), 2);  // made, and tried again by the play

    m_starter.refuse(ThreadRole::Worker, false);
    EXPECT_EQ(engine->play("tone.mp3"), Ok);
    probe.waitIdle();
    const std::vector<float> mix = renderSeconds(*engine, 0.3);
    EXPECT_GT(toneLevel(mix, 660, kRate, framesOf(0.1), framesOf(0.2)), kPresent);
    EXPECT_EQ(probe.status("tone.mp3"), PlaybackStatus::Sounding);
    EXPECT_TRUE(engine->shutdown(std::chrono::seconds(5)));
}

TEST_F(NoThread, AnEngineWhoseWorkerNeverStartedShutsDownAtOnceAndStartsNoneAfterwards)
{
    m_starter.refuse(ThreadRole::Worker, true);
    auto engine = this->engine();
    EngineProbe probe(*engine);
    EXPECT_EQ(engine->play("tone.mp3"), Ok);
    EXPECT_TRUE(engine->shutdown(std::chrono::milliseconds(0)));
    const int tried = m_starter.attempts(ThreadRole::Worker);
    m_starter.refuse(ThreadRole::Worker, false);
    EXPECT_EQ(engine->play("tone.mp3"), Ok);
    EXPECT_EQ(probe.status("tone.mp3"), PlaybackStatus::Failed);
    EXPECT_EQ(m_starter.attempts(ThreadRole::Worker), tried);
}

TEST_F(NoThread, WithoutTheLoadingThreadMidiIsSilentTheRestPlaysAndTheNextSongStartsIt)
{
    m_starter.refuse(ThreadRole::Loader, true);
    auto engine = this->engine();
    EngineProbe probe(*engine);
    EXPECT_EQ(engine->play("song.mid"), Ok);
    EXPECT_EQ(engine->play("tone.mp3"), Ok);
    probe.waitIdle();
    std::vector<float> mix = renderSeconds(*engine, 0.3);
    EXPECT_GT(toneLevel(mix, 660, kRate, framesOf(0.1), framesOf(0.2)), kPresent);
    EXPECT_EQ(probe.status("song.mid"), PlaybackStatus::Failed);
    EXPECT_EQ(probe.workerError("song.mid"), DeviceNotReady);
    EXPECT_LT(toneLevel(mix, 440, kRate, framesOf(0.1), framesOf(0.2)), 0.003);
    const int tried = m_starter.attempts(ThreadRole::Loader);
    EXPECT_GE(tried, 2);  // made with the synthesizers, and tried again by the song

    m_starter.refuse(ThreadRole::Loader, false);
    engine->close("tone.mp3");
    EXPECT_EQ(engine->play("song.mid"), Ok);
    probe.waitIdle();
    mix = renderSeconds(*engine, 0.6);
    EXPECT_EQ(m_starter.attempts(ThreadRole::Loader), tried + 1);
    EXPECT_EQ(probe.status("song.mid"), PlaybackStatus::Sounding);
    EXPECT_GT(toneLevel(mix, 440, kRate, framesOf(0.3), framesOf(0.2)), kPresent);
}

TEST_F(NoThread, WithoutThePacedOutputsThreadPlaysAreSilentAndTheNextOneOpensIt)
{
    m_starter.refuse(ThreadRole::PacedOutput, true);
    EngineConfig config;
    config.output = OutputKind::Paced;
    config.synths = 1;
    config.startThread = m_starter.starter();
    AudioEngine engine(config);
    EngineProbe probe(engine);
    EXPECT_EQ(engine.play("blip.mp3"), Ok);
    probe.waitIdle();
    EXPECT_EQ(probe.status("blip.mp3"), PlaybackStatus::Failed);
    EXPECT_EQ(probe.workerError("blip.mp3"), DeviceNotReady);
    EXPECT_FALSE(probe.outputOpen());
    const int tried = m_starter.attempts(ThreadRole::PacedOutput);
    EXPECT_GE(tried, 2);  // at the start, and again for the play

    m_starter.refuse(ThreadRole::PacedOutput, false);
    EXPECT_EQ(engine.play("blip.mp3"), Ok);
    probe.waitIdle();
    EXPECT_TRUE(probe.outputOpen());
    EXPECT_EQ(probe.outputName(), "paced");
    EXPECT_EQ(probe.sampleRate(), config.sampleRate);
    EXPECT_TRUE(probe.waitUntil([&] { return probe.status("blip.mp3") == PlaybackStatus::Finished; },
                                std::chrono::seconds(10)));
    EXPECT_EQ(m_starter.attempts(ThreadRole::PacedOutput), tried + 1);
}

}  // namespace
}  // namespace media::testing
