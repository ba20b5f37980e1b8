/*
 * Moves time by running due ticks one at a time until none is left before the limit.
 */
#include "testing/VirtualClock.h"

namespace platform {

void VirtualClock::advance(std::int64_t ms)
{
    const std::int64_t target = m_now + ms;
    while (runNext(target)) {}
    // Covers the stretch after the last tick.
    m_now = target;
}

std::int64_t VirtualClock::runUntilIdle(std::int64_t limitMs)
{
    const std::int64_t start = m_now;
    const std::int64_t limit = m_now + limitMs;
    while (runNext(limit)) {}
    return m_now - start;
}

}  // namespace platform
