#pragma once
// The output for tests and benchmarks, where the caller renders the mix itself.

#include "media/AudioOutput.h"

namespace media {

// An output that never calls render() itself: the test calls AudioEngine::render, sample by sample.
class ManualOutput final : public AudioOutput {
public:
    explicit ManualOutput(int sampleRate) : m_sampleRate(sampleRate) {}
    int sampleRate() const override { return m_sampleRate; }
    void start(Mixer&) override {}
    void stop() override {}

private:
    int m_sampleRate;
};

}  // namespace media
