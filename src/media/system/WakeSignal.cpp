/*
 * Wraps an unnamed semaphore that starts at zero, so a release() that comes before the wait is
 * kept for it.
 */
#include "media/system/WakeSignal.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace media {

WakeSignal::WakeSignal() { sem_init(&m_semaphore, 0, 0); }

WakeSignal::~WakeSignal() { sem_destroy(&m_semaphore); }

void WakeSignal::release() { sem_post(&m_semaphore); }

void WakeSignal::acquire()
{
    // A signal can end the wait with EINTR, which is no wake-up, so it starts again.
    while (sem_wait(&m_semaphore) != 0 && errno == EINTR) {}
}

bool WakeSignal::tryAcquireFor(std::chrono::milliseconds limit)
{
    if (limit <= std::chrono::milliseconds::zero()) return sem_trywait(&m_semaphore) == 0;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // Past a day the wait is as good as endless; the cap keeps the sum inside time_t's range.
    const auto wait = std::min(limit, std::chrono::milliseconds(std::chrono::hours(24)));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    deadline.tv_sec += static_cast<time_t>(seconds.count());
    deadline.tv_nsec += static_cast<long>(std::chrono::nanoseconds(wait - seconds).count());
    // Both parts are below a second, so one carry is enough: 0.7 s and 0.5 s give 1 s and 0.2 s.
    if (deadline.tv_nsec >= 1'000'000'000L) {
        deadline.tv_nsec -= 1'000'000'000L;
        ++deadline.tv_sec;
    }
    // The deadline is absolute, so a retry after a signal does not lengthen the wait.
    for (;;) {
        if (sem_clockwait(&m_semaphore, CLOCK_MONOTONIC, &deadline) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace media
