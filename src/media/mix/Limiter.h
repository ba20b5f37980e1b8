#pragma once
// Keeps the mix under full scale: a peak limiter with instant attack, a short hold and a slow release, so
// several loud sounds overlapping are turned down smoothly instead of being clipped into crackle.

#include <cstddef>

namespace media {

class Limiter {
public:
    static constexpr float kCeiling = 0.89f;      // -1 dBFS
    static constexpr double kHoldSeconds = 0.05;  // longer than the beat of most chords: steady gain
    static constexpr double kReleaseSeconds = 0.3;

    void setSampleRate(int sampleRate);
    // Limits `count` interleaved stereo frames in place. Thread-safety: the audio thread.
    void process(float* frames, std::size_t count);

    // Whether silence may skip process(): with the envelope at or under the ceiling no gain is applied,
    // and the first frame that could need one (a peak over the ceiling) resets the envelope and the hold
    // whatever they were, so skipping changes no sample, now or later.
    bool transparent() const { return m_envelope <= kCeiling; }

private:
    float m_envelope = 0.0f;
    float m_release = 0.0f;
    int m_holdFrames = 0;
    int m_holdLeft = 0;
};

}  // namespace media
