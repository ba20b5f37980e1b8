/*
 * Keeps two equally long sample vectors and does the level and length work on them.
 * trimTrailingSilence finds where the sound ends and leaves cutting and fading to fitTo, while
 * normalise derives its gain from peakDb and rmsDb.
 */
#include "StereoBuffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundpack {
namespace {

double toDb(double amplitude) { return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -200.0; }

}  // namespace

// Both pointers must supply `frames` samples and must not point into this buffer, since the insert
// may move its storage.
void StereoBuffer::append(const float* left, const float* right, std::size_t frames)
{
    m_left.insert(m_left.end(), left, left + frames);
    m_right.insert(m_right.end(), right, right + frames);
}

void StereoBuffer::mix(std::size_t frame, float sample, float pan)
{
    if (frame >= frames()) return;
    // Pan becomes an angle from 0 to a quarter turn, so the squared gains sum to 1: pan 0 gives
    // about 0.707 on each side.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * std::numbers::pi / 4.0;
    m_left[frame] += static_cast<float>(sample * std::cos(angle));
    m_right[frame] += static_cast<float>(sample * std::sin(angle));
}

void StereoBuffer::fitTo(std::size_t frames, std::size_t fadeFrames)
{
    m_left.resize(frames, 0.0f);
    m_right.resize(frames, 0.0f);
    // Without this cap, a fade longer than the buffer would make the unsigned index below wrap
    // around.
    fadeFrames = std::min(fadeFrames, frames);
    for (std::size_t i = 0; i < fadeFrames; ++i) {
        // A raised-cosine fade reaching exactly zero on the last frame.
        const double x = double(i + 1) / double(fadeFrames);
        const auto gain = static_cast<float>(0.5 * (1.0 + std::cos(std::numbers::pi * x)));
        const std::size_t at = frames - fadeFrames + i;
        m_left[at] *= gain;
        m_right[at] *= gain;
    }
}

void StereoBuffer::trimTrailingSilence(double thresholdDb, std::size_t keepFrames)
{
    const float threshold = static_cast<float>(std::pow(10.0, thresholdDb / 20.0));
    std::size_t last = 0;
    for (std::size_t i = 0; i < frames(); ++i) {
        if (std::abs(m_left[i]) > threshold || std::abs(m_right[i]) > threshold) last = i;
    }
    // Unless the buffer ends sooner, the fade covers just the frames kept after the last loud one.
    // A wholly quiet buffer leaves `last` at 0 and so keeps at most keepFrames + 1 frames.
    const std::size_t keep = std::min(frames(), last + 1 + keepFrames);
    fitTo(keep, keepFrames);
}

void StereoBuffer::normalise(double rmsDb, double peakDb)
{
    const double rms = std::pow(10.0, this->rmsDb() / 20.0);
    const double peak = std::pow(10.0, this->peakDb() / 20.0);
    if (rms <= 0.0 || peak <= 0.0) return;
    // The smaller gain wins: from RMS -24 and peak -6 dB, targets of -18 and -1.5 allow 6 and 4.5
    // dB, so 4.5 is applied and the RMS ends at -19.5.
    const double gain = std::min(std::pow(10.0, rmsDb / 20.0) / rms, std::pow(10.0, peakDb / 20.0) / peak);
    for (std::size_t i = 0; i < frames(); ++i) {
        m_left[i] = static_cast<float>(m_left[i] * gain);
        m_right[i] = static_cast<float>(m_right[i] * gain);
    }
}

double StereoBuffer::peakDb() const
{
    float peak = 0.0f;
    for (std::size_t i = 0; i < frames(); ++i) peak = std::max({peak, std::abs(m_left[i]), std::abs(m_right[i])});
    return toDb(peak);
}

double StereoBuffer::rmsDb() const
{
    if (frames() == 0) return toDb(0.0);
    double sum = 0.0;
    for (std::size_t i = 0; i < frames(); ++i) sum += double(m_left[i]) * m_left[i] + double(m_right[i]) * m_right[i];
    return toDb(std::sqrt(sum / (2.0 * frames())));
}

}  // namespace soundpack
