#pragma once
// Converts a stream of stereo frames from one sample rate to another by four-point Hermite
// interpolation: cheap enough for the audio callback, and clean for the 44.1/48 kHz steps we meet.

#include <cstddef>

namespace media {

class Resampler {
public:
    // Thread-safety: whoever owns the voice that owns the resampler.
    void setRates(int inRate, int outRate);
    bool passthrough() const { return m_step == 1.0; }

    struct Progress {
        std::size_t consumed = 0;
        std::size_t produced = 0;
    };
    // Reads up to `inFrames` from `in`, writes up to `outFrames` to `out`. With `in` null the input has
    // ended and silence is fed in until the interpolator's history has drained.
    Progress process(const float* in, std::size_t inFrames, float* out, std::size_t outFrames);

private:
    void pushFrame(float left, float right);

    double m_step = 1.0;      // input frames per output frame
    double m_position = 0.0;  // between m_history[1] and m_history[2], in [0, 1)
    float m_history[4][2] = {};
    int m_flushLeft = 3;  // silent frames still to feed after the input ended
    bool m_ending = false;
};

}  // namespace media
