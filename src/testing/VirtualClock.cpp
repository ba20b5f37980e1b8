/*
 * Steps virtual time from tick to tick, then to the target.
 */
#include "testing/VirtualClock.h"

namespace platform {

void VirtualClock::advance(std::int64_t ms)
{
    const std::int64_t target = m_now + ms;
    while (runNext(target)) {}
    m_now = target;
}

}  // namespace platform
