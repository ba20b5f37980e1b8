/*
 * Publishes a worker's progress: the worker's calls change a field under the mutex, then notify
 * after unlocking, and waiters share one condition variable.
 */
#include "media/engine/WorkerRounds.h"

namespace media {

void WorkerRounds::started()
{
    {
        const std::lock_guard lock(m_mutex);
        m_started = true;
    }
    m_round.notify_all();
}

void WorkerRounds::roundDone(std::uint64_t handled)
{
    {
        const std::lock_guard lock(m_mutex);
        m_handled += handled;
    }
    m_round.notify_all();
}

void WorkerRounds::finished()
{
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_round.notify_all();
}

void WorkerRounds::waitHandled(std::uint64_t submitted) const
{
    std::unique_lock lock(m_mutex);
    // `submitted` is a running total, matched exactly: after rounds of 2 and 3 plays, a wait for 5
    // ends.
    m_round.wait(lock, [&] { return m_started && m_handled == submitted; });
}

bool WorkerRounds::waitFinished(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_round.wait_for(lock, limit, [this] { return m_finished; });
}

void WorkerRounds::waitRound(std::chrono::steady_clock::duration limit) const
{
    std::unique_lock lock(m_mutex);
    // With no predicate, any notification or a spurious wakeup ends this early, so callers must
    // recheck their own condition.
    m_round.wait_for(lock, limit);
}

}  // namespace media
