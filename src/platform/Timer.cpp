/*
 * Turns the enabled flag and the interval into arm and disarm calls on the service, which calls
 * back into fire and rearmAfterTick.
 */
#include "platform/Timer.h"

#include "platform/TimerService.h"

namespace platform {

Timer::Timer(TimerService& service, std::string name, int intervalMs, std::function<void()> onTick)
    : m_service(&service),
      m_name(std::move(name)),
      m_interval(intervalMs),
      m_onTick(std::move(onTick))
{
    m_id = m_service->enroll(*this);
}

Timer::~Timer()
{
    // Null when the service was destroyed first and detached this timer.
    if (m_service) m_service->withdraw(m_id);
}

void Timer::armFromNow()
{
    if (!m_service) return;
    // An interval of zero keeps the timer silent, as it would on the desktop.
    if (m_interval > 0)
        m_service->arm(m_id, m_service->now() + m_interval);
    else
        m_service->disarm(m_id);
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (enabled)
        armFromNow();
    else if (m_service)
        m_service->disarm(m_id);
}

void Timer::setInterval(int ms)
{
    m_interval = ms;
    // Inside its own tick the timer is normally no longer armed, so the new interval is left for
    // rearmAfterTick to pick up.
    if (m_enabled && m_service && m_service->armed(m_id)) armFromNow();
}

void Timer::fire()
{
    if (m_onTick) m_onTick();
}

void Timer::rearmAfterTick()
{
    if (m_enabled) armFromNow();
}

}  // namespace platform
