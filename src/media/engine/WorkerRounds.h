#pragma once
// What the worker has got through, for the threads that wait on it: whether it has started, how many
// plays it has handled, whether it has finished; each round of its loop wakes them.

#include "media/system/ThreadAnnotations.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>

namespace media {

class WorkerRounds {
public:
    // The worker's own calls.
    void started();
    void roundDone(std::uint64_t handled);  // after each round, with the plays it handled
    void finished();

    // Blocks until the worker has started and has handled `submitted` plays. Thread-safety: any thread.
    void waitHandled(std::uint64_t submitted) const;
    // Blocks until the worker has finished or `limit` has passed; false when it has not finished.
    bool waitFinished(std::chrono::milliseconds limit) const;
    // Blocks until the worker's next round, or at most `limit`.
    void waitRound(std::chrono::steady_clock::duration limit) const;

private:
    mutable Mutex m_mutex;
    mutable std::condition_variable m_round;
    std::uint64_t m_handled GUARDED_BY(m_mutex) = 0;
    bool m_started GUARDED_BY(m_mutex) = false;
    bool m_finished GUARDED_BY(m_mutex) = false;  // the thread has freed everything and is about to return
};

}  // namespace media
