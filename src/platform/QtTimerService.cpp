#include "platform/QtTimerService.h"

#include <algorithm>

namespace platform {

QtTimerService::QtTimerService(std::function<std::int64_t()> wallClock) : m_wallClock(std::move(wallClock))
{
    m_clock.start();
    m_wake.setSingleShot(true);
    // Qt's default coarse timers may fire up to 5 % late; the game's steps are meant to the millisecond.
    m_wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_wake, &QTimer::timeout, [this] { onWake(); });
}

std::int64_t QtTimerService::now() const
{
    // Inside a tick, the moment it fell due: a repeating timer re-armed there ticks every interval on the
    // dot, however late the event loop ran this one, instead of drifting by each tick's lateness.
    return dispatching() ? m_tickTime : wall();
}

void QtTimerService::onWake()
{
    const std::int64_t until = wall();
    while (runNext(until)) {}
    scheduleChanged();
}

void QtTimerService::scheduleChanged()
{
    if (dispatching()) return;
    const auto due = nextDue();
    if (!due) {
        m_wake.stop();
        return;
    }
    const std::int64_t delay = std::max<std::int64_t>(0, *due - wall());
    m_wake.start(static_cast<int>(std::min<std::int64_t>(delay, 1 << 30)));
}

}  // namespace platform
