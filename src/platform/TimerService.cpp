/*
 * Keeps one queue entry per armed timer, ordered by due time, and a second map from timer id to
 * queue key so that an entry can be found again. A tick leaves the queue before its handler runs,
 * and the timer is rearmed afterwards if still enabled.
 */
#include "platform/TimerService.h"

#include "platform/Timer.h"

namespace platform {

TimerService::~TimerService()
{
    // Timers that outlive their service must not reach back into it.
    for (auto& [id, timer] : m_timers) timer->detach();
}

std::optional<std::int64_t> TimerService::nextDue() const
{
    if (m_queue.empty()) return std::nullopt;
    return m_queue.begin()->first.first;
}

std::vector<std::string> TimerService::pendingNames() const
{
    std::vector<std::string> names;
    names.reserve(m_queue.size());
    for (const auto& [key, id] : m_queue) names.push_back(m_timers.at(id)->name());
    return names;
}

std::uint64_t TimerService::enroll(Timer& timer)
{
    const std::uint64_t id = m_nextId++;
    m_timers.emplace(id, &timer);
    return id;
}

void TimerService::withdraw(std::uint64_t id)
{
    // Disarmed first, so that the queue holds no id missing from m_timers: at() would throw on it.
    disarm(id);
    m_timers.erase(id);
}

void TimerService::arm(std::uint64_t id, std::int64_t due)
{
    disarm(id);
    // The sequence number breaks ties: two timers both due at 500 run in the order they were
    // armed.
    const Key key{due, m_nextSeq++};
    m_queue.emplace(key, id);
    m_armedAt.emplace(id, key);
    scheduleChanged();
}

void TimerService::disarm(std::uint64_t id)
{
    const auto it = m_armedAt.find(id);
    if (it == m_armedAt.end()) return;
    m_queue.erase(it->second);
    m_armedAt.erase(it);
    scheduleChanged();
}

bool TimerService::armed(std::uint64_t id) const { return m_armedAt.count(id) != 0; }

bool TimerService::runNext(std::int64_t until)
{
    if (m_queue.empty() || m_queue.begin()->first.first > until) return false;
    const auto [key, id] = *m_queue.begin();
    m_queue.erase(m_queue.begin());
    m_armedAt.erase(id);
    enterTick(key.first);

    // Only the outermost call clears the flag, and only after the rearm, which may need now() to
    // give the tick's time.
    const bool outer = !m_dispatching;
    m_dispatching = true;
    m_timers.at(id)->fire();
    // The handler may have destroyed its own timer, switched it off, or re-armed it.
    const auto it = m_timers.find(id);
    if (it != m_timers.end() && !armed(id)) it->second->rearmAfterTick();
    if (outer) m_dispatching = false;
    scheduleChanged();
    return true;
}

}  // namespace platform
