#pragma once
// The output for tests and benchmarks, where the caller renders the mix itself.

#include "media/EngineConfig.h"

namespace media::testing {

// An output that never calls render() itself: the test renders the mix through its EngineProbe.
class ManualOutput final : public AudioOutput {
public:
    explicit ManualOutput(int sampleRate) : m_sampleRate(sampleRate) {}
    int sampleRate() const override { return m_sampleRate; }
    void start(Mixer&) override {}
    void stop() override {}

private:
    int m_sampleRate;
};

// For EngineConfig::madeOutput: a ManualOutput named "manual", kept open through silence, since it has
// no thread of its own to put to sleep.
OutputMaker manualOutput();

}  // namespace media::testing
