#pragma once
// Which mutex guards which data, and which functions must hold it, in a form clang's thread-safety
// analysis checks at build time (-Wthread-safety, an error in the clang builds); other compilers see
// nothing. libstdc++'s std::mutex carries no such attributes, so the engine locks through Mutex.

#include <mutex>

#if defined(__clang__)
#define TAMAROKU_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define TAMAROKU_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) TAMAROKU_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY TAMAROKU_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) TAMAROKU_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) TAMAROKU_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) TAMAROKU_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) TAMAROKU_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TAMAROKU_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define EXCLUDES(...) TAMAROKU_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))

namespace media {

class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { m_mutex.lock(); }
    void unlock() RELEASE() { m_mutex.unlock(); }

private:
    friend class MutexLock;
    std::mutex m_mutex;
};

// Holds a Mutex for its scope, as std::lock_guard would.
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : m_lock(mutex.m_mutex) {}
    ~MutexLock() RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // For a condition variable's wait, which lets the mutex go and holds it again before it returns.
    std::unique_lock<std::mutex>& native() { return m_lock; }

private:
    std::unique_lock<std::mutex> m_lock;
};

}  // namespace media
