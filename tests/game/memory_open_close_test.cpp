// Opening and closing game screens a thousand times leaves the process's memory where it was: every closed
// screen, closed in the middle of a round, is discarded with all its elements and timers.

#include "GameFixture.h"
#include "Sanitizers.h"

#include "screens/WarmUp.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int kWarmUpVisits = 50;
constexpr int kVisits = 1000;
constexpr long kAllowedGrowthKiB = 2048;
// Far enough into a round that the count-in has run and the hand buttons wait for a pick.
constexpr int kIntoTheRoundMs = 2400;

// The resident set size of this process, from the VmRSS line of /proc/self/status; -1 if it is not there.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

using MemoryOpenClose = GameFixture;

TEST_F(MemoryOpenClose, AThousandVisitsLeaveMemoryFlat)
{
    const game::Level levels[] = {game::Level::Normal, game::Level::Strong, game::Level::Strongest};
    int visits = 0;
    int screensOpened = 0;
    const auto visit = [&] {
        game::screens::GameScreen& g = open(levels[visits % 3]);
        ++screensOpened;
        click(g.board().go);
        clock.advance(kIntoTheRoundMs);
        closeScreen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (screen() == nullptr && clock.pendingCount() == 1) ++visits;  // only the title's blink is left
        commands().clear();
    };

    // The program readies the game screens' fonts and pictures once the title has first painted. Doing it
    // here, twice, keeps that one-time growth out of the measurement whenever that paint comes: the second
    // pass leaves its scratch image's memory with the allocator, where the paint's pass finds it.
    game::screens::warmUpGameScreens();
    for (int i = 0; i < kWarmUpVisits; ++i) visit();
    game::screens::warmUpGameScreens();
    const long before = residentKiB();
    for (int i = 0; i < kVisits; ++i) visit();
    const long after = residentKiB();

    std::printf("VmRSS after %d warm-up visits: %ld kB; after %d more: %ld kB (growth %ld kB)\n", kWarmUpVisits, before,
                kVisits, after, after - before);
    RecordProperty("VmRSSBeforeKiB", std::to_string(before));
    RecordProperty("VmRSSAfterKiB", std::to_string(after));
    EXPECT_EQ(screensOpened, kWarmUpVisits + kVisits);
    EXPECT_EQ(visits, screensOpened) << "a closed screen stayed, or left a timer behind";
    EXPECT_TRUE(title().window().isVisible());
    ASSERT_GT(before, 0) << "no VmRSS in /proc/self/status";
    // AddressSanitizer keeps freed memory in quarantine, so only an uninstrumented build measures the heap.
    if (!test_build::kAddressSanitizer) {
        EXPECT_LT(after - before, kAllowedGrowthKiB);
    }
}
