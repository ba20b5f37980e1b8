// The timer service runs ticks in time order, one interval after switch-on, first-in-first-out for equal
// due times, and never for a timer that is off or destroyed.

#include "platform/Timer.h"
#include "testing/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::Timer;
using platform::VirtualClock;

TEST(TimerTicks, FirstTickOneIntervalAfterSwitchOnThenEveryInterval)
{
    VirtualClock clock;
    std::vector<std::int64_t> ticks;
    Timer timer(clock, "t", 300, [&] { ticks.push_back(clock.now()); });
    clock.advance(100);
    timer.setEnabled(true);
    // Switched on at 100, the timer is due at 400, so 399 is still silent. The last advance runs
    // from 400 to 1000 in one go, and each tick sees its own due time, 700 and 1000, rather than
    // the end of the advance.
    clock.advance(299);
    EXPECT_TRUE(ticks.empty());
    clock.advance(1);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{400}));
    clock.advance(600);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{400, 700, 1000}));
}

TEST(TimerTicks, SwitchingOnARunningTimerChangesNothingAndOffDropsTheTick)
{
    VirtualClock clock;
    int ticks = 0;
    Timer timer(clock, "t", 500, [&] { ++ticks; });
    timer.setEnabled(true);
    clock.advance(400);
    // Were this to arm the timer again, its tick would move from 500 to 900 and the count at 500
    // would be 0.
    timer.setEnabled(true);
    clock.advance(100);
    EXPECT_EQ(ticks, 1);
    timer.setEnabled(false);
    EXPECT_EQ(clock.pendingCount(), 0);
    clock.advance(5000);
    EXPECT_EQ(ticks, 1);
}

TEST(TimerTicks, OneShotChainHandsOnFromTimerToTimer)
{
    VirtualClock clock;
    std::vector<std::string> log;
    Timer second(clock, "second", 700);
    Timer first(clock, "first", 500, [&] {
        log.push_back("first@" + std::to_string(clock.now()));
        // Timers repeat until switched off, so each link of the chain stops itself. `second` is
        // armed inside the tick at 500 and so falls due at 500 + 700 = 1200.
        first.setEnabled(false);
        second.setEnabled(true);
    });
    second.setOnTick([&] {
        log.push_back("second@" + std::to_string(clock.now()));
        second.setEnabled(false);
    });
    first.setEnabled(true);
    clock.advance(10000);
    EXPECT_EQ(log, (std::vector<std::string>{"first@500", "second@1200"}));
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(TimerTicks, EqualDueTimesRunInArmingOrder)
{
    VirtualClock clock;
    std::string order;
    Timer a(clock, "a", 200, [&] { order += 'a'; });
    Timer b(clock, "b", 100, [&] { order += 'b'; });
    Timer c(clock, "c", 300, [&] { order += 'c'; });
    c.setEnabled(true);  // due 300
    clock.advance(100);
    a.setEnabled(true);  // due 300, armed after c
    b.setEnabled(true);  // due 200, then 300 again after a
    clock.advance(200);
    // b ticks at 200 and is armed again for 300, behind c and a; at 300 they run as c, a, b. Their
    // next due times are then 400 for b, 500 for a and 600 for c, which is the order of the
    // pending names.
    EXPECT_EQ(order, "bcab");
    EXPECT_EQ(clock.pendingNames(), (std::vector<std::string>{"b", "a", "c"}));
}

TEST(TimerTicks, DestroyedTimerNeverTicksEvenWhenDueInTheSameInstant)
{
    VirtualClock clock;
    int victimTicks = 0;
    auto victim = std::make_unique<Timer>(clock, "victim", 100, [&] { ++victimTicks; });
    Timer killer(clock, "killer", 100, [&] { victim.reset(); });
    // Armed first, so the killer runs first at 100 and destroys the victim while its tick is due
    // at that same instant.
    killer.setEnabled(true);
    victim->setEnabled(true);
    EXPECT_EQ(clock.pendingCount(), 2);
    clock.advance(100);
    EXPECT_EQ(victimTicks, 0);
    EXPECT_EQ(clock.pendingNames(), (std::vector<std::string>{"killer"}));
}

TEST(TimerTicks, TimerMayDestroyItselfInsideItsOwnTick)
{
    VirtualClock clock;
    std::unique_ptr<Timer> self;
    int ticks = 0;
    self = std::make_unique<Timer>(clock, "self", 50, [&] {
        ++ticks;
        // Destroys the timer whose tick is running, so it comes last. The tick must not be armed
        // again afterwards: 1000 ms would hold twenty.
        self.reset();
    });
    self->setEnabled(true);
    clock.advance(1000);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(TimerTicks, NewIntervalWhileRunningCountsAfreshAndHoldsAfterTheTick)
{
    VirtualClock clock;
    std::vector<std::int64_t> ticks;
    Timer timer(clock, "t", 250, [&] { ticks.push_back(clock.now()); });
    timer.setEnabled(true);
    clock.advance(200);
    // Counts 600 from now, 200, giving 800; neither the old due time of 250 nor 600 from switch-on
    // holds.
    timer.setInterval(600);
    clock.advance(599);
    EXPECT_TRUE(ticks.empty());
    clock.advance(1);
    clock.advance(600);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{800, 1400}));
}

TEST(TimerTicks, TickFallingDueDuringAHandlerWaitsForIt)
{
    VirtualClock clock;
    std::vector<std::string> log;
    Timer late(clock, "late", 10, [&] { log.push_back("late"); });
    Timer busy(clock, "busy", 100, [&] {
        log.push_back("busy-start");
        late.setEnabled(true);  // due at 110, while this handler still runs at 100
        log.push_back("busy-end");
        busy.setEnabled(false);
    });
    busy.setEnabled(true);
    clock.advance(105);
    EXPECT_EQ(log, (std::vector<std::string>{"busy-start", "busy-end"}));
    clock.advance(5);
    EXPECT_EQ(log.back(), "late");
}

TEST(TimerTicks, TimerOutlivingItsServiceIsHarmless)
{
    auto clock = std::make_unique<VirtualClock>();
    Timer timer(*clock, "t", 10);
    timer.setEnabled(true);
    clock.reset();
    timer.setEnabled(false);
    timer.setEnabled(true);
    // Tells how the timer is switched, not that a tick is pending: the service that would run it
    // is gone.
    EXPECT_TRUE(timer.enabled());
}
