#pragma once
// The program's timer service: one precise Qt timer wakes the event loop at the earliest due tick.

#include "platform/TimerService.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace platform {

class QtTimerService final : public TimerService {
public:
    // A tick that runs up to this late keeps its timers' beat: what it arms counts from the moment it fell
    // due. One later than that (the event loop was held up) counts from when it ran, so no burst of ticks
    // follows to catch up.
    static constexpr std::int64_t kKeepBeatMs = 100;

    // `wallClock` gives milliseconds from a fixed start; by default a monotonic clock started here.
    explicit QtTimerService(std::function<std::int64_t()> wallClock = {});
    std::int64_t now() const override;

    // The time a tick that fell due at `due` and runs at `wall` counts as its own.
    static std::int64_t tickTime(std::int64_t due, std::int64_t wall) { return wall - due > kKeepBeatMs ? wall : due; }

private:
    void scheduleChanged() override;
    void enterTick(std::int64_t due) override { m_tickTime = tickTime(due, wall()); }
    void onWake();
    std::int64_t wall() const { return m_wallClock ? m_wallClock() : m_clock.elapsed(); }

    QElapsedTimer m_clock;
    std::function<std::int64_t()> m_wallClock;
    std::int64_t m_tickTime = 0;
    QTimer m_wake;
};

}  // namespace platform
