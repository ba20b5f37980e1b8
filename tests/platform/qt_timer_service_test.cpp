// The program's timer service keeps each timer's beat: a tick re-armed inside a tick counts from the moment
// the tick fell due, not from when the event loop ran it, unless it ran so late that a burst would follow.
// Qt's event loop drives it here, but every decision is judged by a scripted wall clock.

#include "platform/QtTimerService.h"
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using platform::QtTimerService;
using platform::Timer;

namespace {

class ScriptedWall {
public:
    QtTimerService service{[this] { return m_ms; }};

    // Moves the wall clock to `ms` and lets Qt's event loop run until the service's wake has run ticks.
    void runTicksAt(std::int64_t ms, const std::vector<std::int64_t>& ticks)
    {
        m_ms = ms;
        const size_t before = ticks.size();
        QElapsedTimer guard;
        guard.start();
        while (ticks.size() == before && guard.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        ASSERT_GT(ticks.size(), before) << "no tick came at " << ms;
    }

private:
    std::int64_t m_ms = 0;
};

}  // namespace

TEST(QtTimerService, RepeatingTimerRunLateByAMillisecondEachTimeDoesNotDrift)
{
    ScriptedWall wall;
    std::vector<std::int64_t> ticks;
    Timer timer(wall.service, "t", 10, [&] { ticks.push_back(wall.service.now()); });
    timer.setEnabled(true);
    for (std::int64_t due = 10; due <= 100; due += 10) wall.runTicksAt(due + 1, ticks);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(wall.service.nextDue(), 110);
}

TEST(QtTimerService, ALateTickKeepsTheBeatUpToItsLimitAndCountsFromItsRunBeyond)
{
    struct Case {
        std::int64_t late;
        std::vector<std::int64_t> ticks;  // what now() says inside each tick of that wake
        std::int64_t nextDue;
    };
    const Case cases[] = {
        {0, {20}, 40},
        {15, {20}, 40},
        // On the beat: the ticks the loop missed run at once, each at its own due time.
        {QtTimerService::kKeepBeatMs, {20, 40, 60, 80, 100, 120}, 140},
        // Beyond it: one tick, and the count starts afresh from when it ran.
        {QtTimerService::kKeepBeatMs + 1, {121}, 141},
        {5000, {5020}, 5040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.late);
        ScriptedWall wall;
        std::vector<std::int64_t> ticks;
        Timer timer(wall.service, "t", 20, [&] { ticks.push_back(wall.service.now()); });
        timer.setEnabled(true);
        wall.runTicksAt(20 + c.late, ticks);
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(wall.service.nextDue(), c.nextDue);
    }
}

TEST(QtTimerService, ChainedStepCountsFromTheDueTimeOfTheTickThatArmedIt)
{
    ScriptedWall wall;
    std::vector<std::int64_t> ticks;
    Timer second(wall.service, "second", 70, [&] {
        ticks.push_back(wall.service.now());
        second.setEnabled(false);
    });
    Timer first(wall.service, "first", 50, [&] {
        ticks.push_back(wall.service.now());
        first.setEnabled(false);
        second.setEnabled(true);
    });
    first.setEnabled(true);
    wall.runTicksAt(53, ticks);
    EXPECT_EQ(wall.service.nextDue(), 120);
    // Outside a tick the service's time is the wall's.
    EXPECT_EQ(wall.service.now(), 53);
    wall.runTicksAt(122, ticks);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{50, 120}));
    EXPECT_EQ(wall.service.nextDue(), std::nullopt);  // nothing waits to tick
}
