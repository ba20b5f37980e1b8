#pragma once
// The last resort when SDL opens no device at all: a thread of our own that renders the mix into
// nothing at real-time pace, so playbacks still run their course and finish.

#include "media/output/AudioOutput.h"
#include "media/system/ThreadStart.h"

#include <atomic>
#include <thread>

namespace media {

class PacedOutput final : public AudioOutput {
public:
    // Its thread comes from `starter` (empty: std::thread).
    explicit PacedOutput(int sampleRate, ThreadStarter starter = {})
        : m_sampleRate(sampleRate),
          m_starter(std::move(starter))
    {}
    ~PacedOutput() override { stop(); }

    int sampleRate() const override { return m_sampleRate; }
    bool start(Mixer& mixer) override;
    void stop() override;

private:
    int m_sampleRate;
    ThreadStarter m_starter;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

}  // namespace media
