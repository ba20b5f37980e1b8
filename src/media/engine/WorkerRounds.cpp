/*
 * Keeps the worker's progress under one mutex and wakes every waiter after each change, so that
 * each checks its own condition again.
 */
#include "media/engine/WorkerRounds.h"

namespace media {

void WorkerRounds::started()
{
    {
        const MutexLock lock(m_mutex);
        m_started = true;
    }
    // Notified after the lock is released, so a woken thread need not wait for it.
    m_round.notify_all();
}

void WorkerRounds::roundDone(std::uint64_t handled)
{
    {
        const MutexLock lock(m_mutex);
        m_handled += handled;
    }
    m_round.notify_all();
}

void WorkerRounds::finished()
{
    {
        const MutexLock lock(m_mutex);
        m_finished = true;
    }
    m_round.notify_all();
}

void WorkerRounds::waitHandled(std::uint64_t submitted) const
{
    MutexLock lock(m_mutex);
    while (!(m_started && m_handled == submitted)) m_round.wait(lock.native());
}

bool WorkerRounds::waitFinished(std::chrono::milliseconds limit) const
{
    // Fixed once, so wakes by rounds don't extend the limit: of 500 ms, a round at 300 leaves 200.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    MutexLock lock(m_mutex);
    // A loop rather than wait_for's predicate, so the analysis sees m_finished read under the lock.
    while (!m_finished)
        if (m_round.wait_until(lock.native(), deadline) == std::cv_status::timeout) return m_finished;
    return true;
}

void WorkerRounds::waitRound(std::chrono::steady_clock::duration limit) const
{
    MutexLock lock(m_mutex);
    // started() and finished() end this wait too.
    m_round.wait_for(lock.native(), limit);
}

}  // namespace media
