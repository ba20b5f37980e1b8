#pragma once
// The output for tests and benchmarks, where the caller renders the mix itself, and the device behind it
// that a test can take away and give back.

#include "media/engine/EngineConfig.h"

#include <atomic>
#include <memory>

namespace media::testing {

// Stands for the sound device of manual outputs: taken away, the output made on it reports itself lost
// and no new one opens; given back, outputs open again. Thread-safety: any thread.
class ManualDevice {
public:
    void takeAway();
    void giveBack() { m_present.store(true); }
    // How often the engine asked for an output, and how many it got.
    int attempts() const { return m_attempts.load(); }
    int opened() const { return m_opened.load(); }

private:
    friend class ManualOutput;
    friend OutputMaker manualOutput(const std::shared_ptr<ManualDevice>& device);

    std::atomic<bool> m_present{true};
    std::atomic<int> m_generation{0};  // outputs made before the last takeAway() are lost
    std::atomic<int> m_attempts{0};
    std::atomic<int> m_opened{0};
};

// An output that never calls render() itself: the test renders the mix through its EngineProbe.
class ManualOutput final : public AudioOutput {
public:
    explicit ManualOutput(int sampleRate, std::shared_ptr<ManualDevice> device = nullptr);
    int sampleRate() const override { return m_sampleRate; }
    bool start(Mixer&) override { return true; }
    void stop() override {}
    bool lost() override;

private:
    int m_sampleRate;
    std::shared_ptr<ManualDevice> m_device;
    int m_generation = 0;
};

// For EngineConfig::madeOutput: a ManualOutput named "manual", kept open through silence, since it has
// no thread of its own to put to sleep. With a device, none is made while the device is away.
OutputMaker manualOutput(const std::shared_ptr<ManualDevice>& device = nullptr);

}  // namespace media::testing
