// The output's life on the worker: open, it closes once it has had nothing to play for
// EngineConfig::outputIdle, any play in between starting the wait again; an output that does not sleep,
// or an idle time of never, keeps it open; closed, it has nothing to look at until the next play opens it
// again at the rate it had. On a clock of our own: the looks come at given times.

#include "media/engine/OutputLife.h"
#include "media/mix/Mixer.h"
#include "media/system/WakeSignal.h"
#include "testing/ManualOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace media {
namespace {

using std::chrono::milliseconds;
using Time = OutputLife::Clock::time_point;

constexpr int kRate = 44100;
const Time kStart{std::chrono::hours(1)};

Time at(int ms) { return kStart + milliseconds(ms); }

EngineConfig configFor(bool sleeps, milliseconds idle)
{
    EngineConfig config;
    config.sampleRate = kRate;
    config.outputIdle = idle;
    config.madeOutput = {[](int rate) { return std::make_unique<testing::ManualOutput>(rate); }, "manual", sleeps};
    return config;
}

struct Look {
    bool playing;
    int atMs;
};

struct LifeCase {
    const char* name;
    bool sleeps;
    milliseconds idle;
    std::vector<Look> looks;
    int closedAtMs;  // the look after which it is closed; -1: open after every look
};

class OutputLifeQuiet : public ::testing::TestWithParam<LifeCase> {};

TEST_P(OutputLifeQuiet, ClosesAtTheLookThatEndsItsSpellOfQuiet)
{
    const LifeCase& c = GetParam();
    const EngineConfig config = configFor(c.sleeps, c.idle);
    Mixer mixer;
    WakeSignal wake;
    OutputLife life(config, mixer, wake);
    life.open();
    ASSERT_TRUE(life.isOpen());
    for (const Look& look : c.looks) {
        life.closeWhenQuiet(look.playing, at(look.atMs));
        const bool closed = c.closedAtMs >= 0 && look.atMs >= c.closedAtMs;
        EXPECT_EQ(life.isOpen(), !closed) << "after the look at " << look.atMs << " ms";
    }
}

const milliseconds kIdle{3000};
const milliseconds kNever = EngineConfig::kNever;

INSTANTIATE_TEST_SUITE_P(
    Looks, OutputLifeQuiet,
    ::testing::Values(LifeCase{"QuietForItsIdleTime", true, kIdle, {{false, 0}, {false, 2999}, {false, 3000}}, 3000},
                      LifeCase{"APlayStartsTheWaitAgain",
                               true,
                               kIdle,
                               {{false, 0}, {false, 2000}, {true, 2500}, {false, 2600}, {false, 5599}, {false, 5600}},
                               5600},
                      LifeCase{"PlayingAllAlong", true, kIdle, {{true, 0}, {true, 10000}}, -1},
                      LifeCase{"AnOutputThatDoesNotSleep", false, kIdle, {{false, 0}, {false, 10000}}, -1},
                      LifeCase{"IdleTimeNever", true, kNever, {{false, 0}, {false, 10'000'000}}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputLife, LooksAgainAtTheEndOfTheSpellOrForALossAndNotWhileClosed)
{
    const EngineConfig config = configFor(true, kIdle);
    Mixer mixer;
    WakeSignal wake;
    OutputLife life(config, mixer, wake);
    life.open();
    EXPECT_EQ(life.nextLook(at(0)), at(100));  // the next check for a loss
    life.closeWhenQuiet(false, at(0));
    EXPECT_EQ(life.nextLook(at(2950)), at(3000));  // the spell's end comes before the next check
    life.closeWhenQuiet(false, at(3000));
    ASSERT_FALSE(life.isOpen());
    EXPECT_EQ(life.nextLook(at(3000)), std::nullopt);
}

TEST(OutputLife, AClosedOutputOpensAgainAtTheRateItHad)
{
    EngineConfig config = configFor(true, kIdle);
    Mixer mixer;
    WakeSignal wake;
    OutputLife life(config, mixer, wake);
    life.open();
    ASSERT_EQ(life.rate(), kRate);
    life.closeWhenQuiet(false, at(0));
    life.closeWhenQuiet(false, at(3000));
    ASSERT_FALSE(life.isOpen());
    config.sampleRate = 48000;  // what a first opening would ask for now
    life.ensureOpen();
    EXPECT_TRUE(life.isOpen());
    EXPECT_EQ(life.rate(), kRate);
    EXPECT_EQ(life.sampleRate(), kRate);
    EXPECT_EQ(life.name(), "manual");
}

}  // namespace
}  // namespace media
