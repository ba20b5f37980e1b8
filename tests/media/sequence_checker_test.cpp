// Calls that belong to one thread: the first call's thread owns them, a call from any other stops the
// program with a message naming the call, and a detached checker lets the next thread take them over.
// The engine's entry points carry the check in debug builds only; the checker itself is in every build.

#include "EngineHarness.h"
#include "media/engine/AudioEngine.h"
#include "media/mix/Mixer.h"
#include "media/system/SequenceChecker.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace media {
namespace {

void onAnotherThread(auto call)
{
    std::thread thread(call);
    thread.join();
}

class SequenceCheckerDeath : public ::testing::Test {
protected:
    // The engine's tests run threads of their own: a death test in a fresh process is the safe kind.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SequenceCheckerDeath, ACallFromAnotherThreadStopsTheProgramNamingIt)
{
    SequenceChecker checker;
    checker.check("Owner::call");
    checker.check("Owner::call");  // the owning thread again: fine
    EXPECT_DEATH(onAnotherThread([&] { checker.check("Owner::call"); }),
                 "tamaroku: Owner::call called on thread .*, but its calls belong to thread ");
}

TEST_F(SequenceCheckerDeath, ADetachedCheckerBelongsToTheNextCallersThread)
{
    SequenceChecker checker;
    checker.check("Owner::call");
    checker.detach();
    onAnotherThread([&] { checker.check("Owner::call"); });
    EXPECT_DEATH(checker.check("Owner::call"), "Owner::call called on thread");
}

#ifdef NDEBUG
constexpr bool kChecked = false;
#else
constexpr bool kChecked = true;
#endif

TEST_F(SequenceCheckerDeath, TheMixIsRenderedOnTheThreadOfTheOutputStartedLast)
{
    if (!kChecked) GTEST_SKIP() << "the engine's entry points are checked in debug builds only";
    Mixer mixer;
    mixer.configure(48000);
    std::array<float, 2 * 64> out{};
    mixer.render(out.data(), 64);
    EXPECT_DEATH(onAnotherThread([&] { mixer.render(out.data(), 64); }), "Mixer::render called on thread");
    mixer.configure(48000);  // a new output, whose thread renders from now on
    onAnotherThread([&] { mixer.render(out.data(), 64); });
}

TEST_F(SequenceCheckerDeath, AnEngineIsPlayedAndClosedOnOneThread)
{
    if (!kChecked) GTEST_SKIP() << "the engine's entry points are checked in debug builds only";
    EXPECT_DEATH(
        {
            AudioEngine engine(testing::manualConfig());
            engine.play("a440.mp3");
            onAnotherThread([&] { engine.close("a440.mp3"); });
        },
        "AudioEngine::close called on thread");
}

}  // namespace
}  // namespace media
