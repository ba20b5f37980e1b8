#pragma once
// The program's timer service: one precise Qt timer wakes the event loop at the earliest due tick.

#include "platform/TimerService.h"

#include <QElapsedTimer>
#include <QTimer>

namespace platform {

class QtTimerService final : public TimerService {
public:
    QtTimerService();
    std::int64_t now() const override;

private:
    void scheduleChanged() override;
    void onWake();

    QElapsedTimer m_clock;
    QTimer m_wake;
};

}  // namespace platform
