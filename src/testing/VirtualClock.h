#pragma once
// A timer service whose time moves only when told to: tests advance it and every tick due in that span runs.

#include "platform/TimerService.h"

namespace platform {

class VirtualClock final : public TimerService {
public:
    std::int64_t now() const override { return m_now; }
    // Runs every tick due within the next `ms`, in time order, one handler at a time; ends at now + ms.
    void advance(std::int64_t ms);
    using TimerService::pendingCount;
    using TimerService::pendingNames;

private:
    void enterTick(std::int64_t due) override { m_now = due; }
    std::int64_t m_now = 0;
};

}  // namespace platform
