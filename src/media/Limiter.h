#pragma once
// Keeps the mix under full scale: a peak limiter with instant attack, a short hold and a slow release, so
// several loud sounds overlapping are turned down smoothly instead of being clipped into crackle.

#include <cstddef>

namespace media {

class Limiter {
public:
    static constexpr float kCeiling = 0.89f;        // -1 dBFS
    static constexpr double kHoldSeconds = 0.05;     // longer than the beat of most chords: steady gain
    static constexpr double kReleaseSeconds = 0.3;

    void setSampleRate(int sampleRate);
    // Limits `count` interleaved stereo frames in place. Thread-safety: the audio thread.
    void process(float* frames, std::size_t count);

private:
    float m_envelope = 0.0f;
    float m_release = 0.0f;
    int m_holdFrames = 0;
    int m_holdLeft = 0;
};

}  // namespace media
