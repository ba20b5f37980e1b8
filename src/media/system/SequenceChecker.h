#pragma once
// Which thread a set of calls belongs to: the thread of the first call, checked on each later one, so a
// call from the wrong thread stops a debug build at once instead of racing. Release builds compile the
// check out (TAMAROKU_CHECK_SEQUENCE); the checker itself is there in every build.

#include <atomic>
#include <thread>

namespace media {

class SequenceChecker {
public:
    // Aborts, naming `where` and both threads, when called on another thread than the first call's.
    void check(const char* where);
    // The next call's thread owns the calls from now on (a new output's thread renders the mix).
    void detach() { m_owner.store(std::thread::id{}, std::memory_order_release); }

private:
    std::atomic<std::thread::id> m_owner;  // no thread until the first call
};

}  // namespace media

#ifdef NDEBUG
#define TAMAROKU_CHECK_SEQUENCE(checker, where) static_cast<void>(0)
#else
#define TAMAROKU_CHECK_SEQUENCE(checker, where) (checker).check(where)
#endif
