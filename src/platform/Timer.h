#pragma once
// A millisecond timer: interval, enabled flag and tick handler. While enabled it ticks every interval;
// the first tick comes one interval after it is switched on. Destroying it cancels every tick to come.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class TimerService;

class Timer {
public:
    Timer(TimerService& service, std::string name, int intervalMs, std::function<void()> onTick = {});
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    // Switching on a running timer changes nothing; switching it off drops the tick to come.
    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    // A new interval while running starts the count afresh.
    void setInterval(int ms);
    int interval() const { return m_interval; }
    void setOnTick(std::function<void()> onTick) { m_onTick = std::move(onTick); }
    const std::string& name() const { return m_name; }

private:
    friend class TimerService;
    void fire();
    void rearmAfterTick();
    void detach() { m_service = nullptr; }
    void armFromNow();

    TimerService* m_service;
    std::string m_name;
    int m_interval;
    std::function<void()> m_onTick;
    std::uint64_t m_id = 0;
    bool m_enabled = false;
};

}  // namespace platform
