#pragma once
// The last resort when SDL opens no device at all: a thread of our own that renders the mix into
// nothing at real-time pace, so playbacks still run their course and finish.

#include "media/output/AudioOutput.h"

#include <atomic>
#include <thread>

namespace media {

class PacedOutput final : public AudioOutput {
public:
    explicit PacedOutput(int sampleRate) : m_sampleRate(sampleRate) {}
    ~PacedOutput() override { stop(); }

    int sampleRate() const override { return m_sampleRate; }
    void start(Mixer& mixer) override;
    void stop() override;

private:
    int m_sampleRate;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

}  // namespace media
