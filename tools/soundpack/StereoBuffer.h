#pragma once

#include <cstddef>
#include <vector>

namespace soundpack {

// Stereo PCM at 44.1 kHz, full scale ±1.
class StereoBuffer {
public:
    static constexpr int kRate = 44100;

    StereoBuffer() = default;
    explicit StereoBuffer(std::size_t frames) : m_left(frames, 0.0f), m_right(frames, 0.0f) {}

    std::size_t frames() const { return m_left.size(); }
    float* left() { return m_left.data(); }
    float* right() { return m_right.data(); }
    const float* left() const { return m_left.data(); }
    const float* right() const { return m_right.data(); }

    void append(const float* left, const float* right, std::size_t frames);
    // Adds a mono sample at `frame`, placed by `pan` (-1 left .. +1 right) with equal power.
    void mix(std::size_t frame, float sample, float pan);

    // Cuts or pads with silence to exactly `frames`, fading the last `fadeFrames` out.
    void fitTo(std::size_t frames, std::size_t fadeFrames);
    // Drops the tail after the last frame louder than `thresholdDb`, keeping `keepFrames` more.
    void trimTrailingSilence(double thresholdDb, std::size_t keepFrames);
    // Scales so that the RMS level reaches `rmsDb` unless the peak would pass `peakDb` first.
    void normalise(double rmsDb, double peakDb);

    double peakDb() const;
    double rmsDb() const;

private:
    std::vector<float> m_left;
    std::vector<float> m_right;
};

}  // namespace soundpack
