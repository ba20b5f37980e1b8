/*
 * Claims the calls for the first thread that makes one, and aborts when another thread calls
 * later.
 */
#include "media/system/SequenceChecker.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace media {

void SequenceChecker::check(const char* where)
{
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id owner{};
    // When the exchange fails it writes the present owner into `owner`, for the comparison and the
    // message.
    if (m_owner.compare_exchange_strong(owner, self, std::memory_order_acq_rel) || owner == self) return;
    std::ostringstream threads;
    threads << "called on thread " << self << ", but its calls belong to thread " << owner;
    std::fprintf(stderr, "tamaroku: %s %s\n", where, threads.str().c_str());
    std::abort();
}

}  // namespace media
