#pragma once
// A counting wake-up between threads over a POSIX semaphore: release() never blocks and takes no lock,
// and a timed wait sleeps in the kernel at once (the standard library's timed semaphore wait spins and
// yields for tens of microseconds first, which a thread waking every few tens of milliseconds pays each time).

#include <chrono>

#include <semaphore.h>

namespace media {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Adds one wake-up. Thread-safety: any thread.
    void release();
    // Takes one wake-up, waiting for it as long as it takes.
    void acquire();
    // Takes one wake-up if one comes within `limit`; false when the time runs out first.
    bool tryAcquireFor(std::chrono::milliseconds limit);

private:
    sem_t m_semaphore;
};

}  // namespace media
