#include "platform/QtTimerService.h"

#include <algorithm>

namespace platform {

QtTimerService::QtTimerService()
{
    m_clock.start();
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_wake, &QTimer::timeout, [this] { onWake(); });
}

std::int64_t QtTimerService::now() const
{
    // Re-arming inside a tick counts from the wall time, so a late tick is not caught up in a burst.
    return m_clock.elapsed();
}

void QtTimerService::onWake()
{
    const std::int64_t until = m_clock.elapsed();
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
    const std::int64_t delay = std::max<std::int64_t>(0, *due - m_clock.elapsed());
    m_wake.start(static_cast<int>(std::min<std::int64_t>(delay, 1 << 30)));
}

}  // namespace platform
