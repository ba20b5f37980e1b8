// Outputs that pull the mix on their own: SDL's dummy driver, the fall-back to it when the chosen driver
// does not open, and our paced thread; playbacks run their course and finish on each, in real time, and
// a shutdown stops them, and each closes after a spell of silence and opens again for the next play;
// an output the engine's owner makes stands in for them, and closes so only if its maker lets it.

#include "EngineHarness.h"
#include "fixtures/MidiFixture.h"
#include "fixtures/Mp3Fixture.h"
#include "media/MciError.h"
#include "media/output/PacedOutput.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

namespace media::testing {
namespace {

class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.write("blip.mp3", fixtures::sineMp3(440, 0.2));
        m_dir.write("noise.mp3", std::vector<unsigned char>(4096, 0x5a));  // no MPEG frame in it
        m_dir.write("song.mid", fixtures::singleNoteMidi(0, 69, 0, 200));
    }

    // Plays the blip and waits for its end, which only an output running on its own can bring.
    static void playsToTheEnd(AudioEngine& engine)
    {
        EngineProbe probe(engine);
        EXPECT_EQ(engine.play("blip.mp3"), Ok);
        probe.waitIdle();
        EXPECT_TRUE(probe.waitUntil([&] { return probe.status("blip.mp3") == PlaybackStatus::Finished; },
                                    std::chrono::seconds(10)));
        EXPECT_GE(probe.framesRendered(), static_cast<std::uint64_t>(0.2 * probe.sampleRate()));
    }

    static EngineConfig config(OutputKind kind)
    {
        EngineConfig config;
        config.output = kind;
        config.synths = 1;
        return config;
    }

    ScratchDir m_dir;
    WorkingDirectory m_cwd{m_dir.path()};
};

// Each output the engine can choose, the one it ends up with, and the rate it plays at (0: any).
struct DeviceCase {
    const char* name;
    OutputKind kind;
    const char* driver;  // SDL_AUDIODRIVER; nullptr: as the test run has it
    const char* output;
    int rate;
};

class OutputsPlayToTheEnd : public AudioDevice, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(OutputsPlayToTheEnd, OnTheOutputChosen)
{
    const DeviceCase& c = GetParam();
    if (c.driver != nullptr) ::setenv("SDL_AUDIODRIVER", c.driver, 1);
    AudioEngine engine(config(c.kind));
    EngineProbe probe(engine);
    probe.waitIdle();
    EXPECT_EQ(probe.outputName(), c.output);
    if (c.rate == 0)
        EXPECT_GT(probe.sampleRate(), 0);
    else
        EXPECT_EQ(probe.sampleRate(), c.rate);
    playsToTheEnd(engine);
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputsPlayToTheEnd,
                         ::testing::Values(DeviceCase{"SdlDummyDriver", OutputKind::System, "dummy", "dummy", 0},
                                           DeviceCase{"DriverThatDoesNotOpenFallsBackToTheDummyDriver",
                                                      OutputKind::System, "no-such-driver", "dummy", 0},
                                           DeviceCase{"PacedThread", OutputKind::Paced, nullptr, "paced", 48000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioDevice, SdlLeavesTheTerminationSignalsToTheProgram)
{
    // SDL takes only signals left at their default, and a test started in the background of a shell
    // inherits SIGINT ignored: put both at their default for the test, as a program from a terminal has them.
    const std::array<int, 2> signals{SIGINT, SIGTERM};
    std::array<struct sigaction, 2> inherited{};
    struct sigaction byDefault{};
    byDefault.sa_handler = SIG_DFL;
    for (std::size_t i = 0; i < signals.size(); ++i) ASSERT_EQ(::sigaction(signals[i], &byDefault, &inherited[i]), 0);
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioEngine engine(config(OutputKind::System));
        EngineProbe probe(engine);
        probe.waitIdle();
        EXPECT_EQ(probe.outputName(), "dummy");
        for (const int signal : signals) {
            struct sigaction current{};
            EXPECT_EQ(::sigaction(signal, nullptr, &current), 0);
            EXPECT_EQ(current.sa_handler, SIG_DFL) << signal;  // Ctrl-C and kill still end the program
        }
    }
    for (std::size_t i = 0; i < signals.size(); ++i) ::sigaction(signals[i], &inherited[i], nullptr);
}

TEST_F(AudioDevice, OutputClosesWhenSilentAndOpensForTheNextPlay)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const auto& [kind, name] : {std::pair{OutputKind::System, "dummy"}, std::pair{OutputKind::Paced, "paced"}}) {
        SCOPED_TRACE(name);
        EngineConfig quick = config(kind);
        quick.outputIdle = std::chrono::milliseconds(50);
        quick.soundfont = m_dir.file("no-such-soundfont.sf2");
        AudioEngine engine(quick);
        EngineProbe probe(engine);
        probe.waitIdle();
        ASSERT_EQ(probe.outputName(), name);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            EXPECT_TRUE(probe.waitUntil([&] { return !probe.outputOpen(); }, std::chrono::seconds(10)));
            const std::uint64_t before = probe.framesRendered();
            EXPECT_EQ(engine.play("blip.mp3"), Ok);
            probe.waitIdle();
            EXPECT_TRUE(probe.outputOpen());
            EXPECT_TRUE(probe.waitUntil([&] { return probe.status("blip.mp3") == PlaybackStatus::Finished; },
                                        std::chrono::seconds(10)));
            EXPECT_GE(probe.framesRendered() - before, static_cast<std::uint64_t>(0.2 * probe.sampleRate()));
            EXPECT_EQ(probe.sampleRate(), 48000);
        }
        // A file that turns out unplayable does not open it; a song that fails only once the output has
        // opened for it (its soundfont is missing) lets it close again.
        EXPECT_TRUE(probe.waitUntil([&] { return !probe.outputOpen(); }, std::chrono::seconds(10)));
        EXPECT_EQ(engine.play("noise.mp3"), Ok);
        probe.waitIdle();
        EXPECT_EQ(probe.status("noise.mp3"), PlaybackStatus::Failed);
        EXPECT_FALSE(probe.outputOpen());
        EXPECT_EQ(engine.play("song.mid"), Ok);
        probe.waitIdle();
        EXPECT_EQ(probe.status("song.mid"), PlaybackStatus::Failed);
        EXPECT_TRUE(probe.waitUntil([&] { return !probe.outputOpen(); }, std::chrono::seconds(10)));
    }
}

TEST_F(AudioDevice, MadeOutputStandsInForTheKindsAndClosesWhenSilentOnlyIfItsMakerLetsIt)
{
    std::atomic<int> made{0};
    std::atomic<int> askedRate{0};
    OutputMaker paced;  // an output of the owner's own that pulls the mix itself
    paced.make = [&](int rate) -> std::unique_ptr<AudioOutput> {
        ++made;
        askedRate = rate;
        return std::make_unique<PacedOutput>(rate);
    };
    paced.name = "made";
    const struct {
        OutputMaker maker;
        bool closes;
    } cases[] = {{paced, true}, {manualOutput(), false}};
    for (const auto& [maker, closes] : cases) {
        SCOPED_TRACE(maker.name);
        made = 0;
        EngineConfig quick = config(OutputKind::System);  // the made output wins over the kind
        quick.madeOutput = maker;
        quick.sampleRate = 44100;
        quick.outputIdle = std::chrono::milliseconds(50);
        AudioEngine engine(quick);
        EngineProbe probe(engine);
        probe.waitIdle();
        EXPECT_EQ(probe.outputName(), maker.name);
        EXPECT_EQ(probe.sampleRate(), 44100);
        EXPECT_EQ(engine.play("blip.mp3"), Ok);
        probe.waitIdle();
        if (closes) {
            EXPECT_EQ(made.load(), 1);
            EXPECT_EQ(askedRate.load(), 44100);
            EXPECT_TRUE(probe.waitUntil([&] { return probe.status("blip.mp3") == PlaybackStatus::Finished; },
                                        std::chrono::seconds(10)));
            EXPECT_TRUE(probe.waitUntil([&] { return !probe.outputOpen(); }, std::chrono::seconds(10)));
            EXPECT_EQ(engine.play("blip.mp3"), Ok);
            probe.waitIdle();
            EXPECT_TRUE(probe.outputOpen());
            EXPECT_EQ(made.load(), 2);  // made again, for the rate it had
            EXPECT_EQ(askedRate.load(), 44100);
        } else {
            std::vector<float> mix(2 * 44100);
            probe.render(mix.data(), 44100);
            EXPECT_EQ(probe.status("blip.mp3"), PlaybackStatus::Finished);
            // It has no thread of its own to put to sleep: it stays open through the silence.
            EXPECT_FALSE(probe.waitUntil([&] { return !probe.outputOpen(); }, std::chrono::milliseconds(300)));
        }
    }
}

TEST_F(AudioDevice, EngineShutsDownWhileSounding)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    m_dir.write("long.mp3", fixtures::sineMp3(440, 5.0));
    auto engine = std::make_unique<AudioEngine>(config(OutputKind::System));
    EngineProbe probe(*engine);
    EXPECT_EQ(engine->play("long.mp3"), Ok);
    probe.waitIdle();
    EXPECT_TRUE(probe.waitUntil([&] { return probe.status("long.mp3") == PlaybackStatus::Sounding; },
                                std::chrono::seconds(10)));
    engine.reset();  // joins the worker and closes the device with the sound still going
}

TEST_F(AudioDevice, ShutdownStopsTheOutputAndTheWorkerWithinItsLimit)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    m_dir.write("long.mp3", fixtures::sineMp3(440, 5.0));
    AudioEngine engine(config(OutputKind::System));
    EngineProbe probe(engine);
    EXPECT_EQ(engine.play("long.mp3"), Ok);
    probe.waitIdle();
    ASSERT_TRUE(probe.waitUntil([&] { return probe.status("long.mp3") == PlaybackStatus::Sounding; },
                                std::chrono::seconds(10)));
    EXPECT_TRUE(engine.shutdown(std::chrono::seconds(10)));
    const std::uint64_t frames = probe.framesRendered();
    // The dummy driver would have called for more within a block's time (about 21 ms) were it running.
    EXPECT_FALSE(probe.waitUntil([&] { return probe.framesRendered() != frames; }, std::chrono::milliseconds(100)));
}

}  // namespace
}  // namespace media::testing
