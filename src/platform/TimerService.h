#pragma once
// Serves the program's timers: keeps their due times and runs their ticks one at a time, in time order,
// first-in-first-out for equal due times. The program drives it from Qt's event loop, tests from a virtual clock.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class Timer;

class TimerService {
public:
    TimerService() = default;
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;
    virtual ~TimerService();

    // Milliseconds since the service started; inside a tick, the moment that tick fell due (for the Qt
    // service, unless the tick ran so late that it counts from when it ran).
    virtual std::int64_t now() const = 0;

    std::optional<std::int64_t> nextDue() const;

protected:
    // What waits to tick: a virtual clock shows it to its tests.
    int pendingCount() const { return static_cast<int>(m_queue.size()); }
    // Names of the timers waiting to tick, earliest first.
    std::vector<std::string> pendingNames() const;
    // Runs the earliest tick if it is due at or before `until`; returns false when none is.
    bool runNext(std::int64_t until);
    bool dispatching() const { return m_dispatching; }
    // Called whenever the earliest due time may have changed.
    virtual void scheduleChanged() {}
    // The tick about to run fell due at `due`; a virtual clock sets its time to it.
    virtual void enterTick(std::int64_t due) { (void)due; }

private:
    friend class Timer;
    using Key = std::pair<std::int64_t, std::uint64_t>;  // due time, arming order

    std::uint64_t enroll(Timer& timer);
    void withdraw(std::uint64_t id);
    void arm(std::uint64_t id, std::int64_t due);
    void disarm(std::uint64_t id);
    bool armed(std::uint64_t id) const;

    std::map<Key, std::uint64_t> m_queue;
    std::unordered_map<std::uint64_t, Timer*> m_timers;
    std::unordered_map<std::uint64_t, Key> m_armedAt;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_nextSeq = 1;
    bool m_dispatching = false;
};

}  // namespace platform
