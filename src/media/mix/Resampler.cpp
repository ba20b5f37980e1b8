/*
 * Walks a fractional read position through the input: whole steps shift frames into a four-frame
 * history, and the fraction left picks a point between its two middle frames. History, position
 * and flush count persist across calls, so a stream may arrive in pieces of any size.
 */
#include "media/mix/Resampler.h"

#include <algorithm>
#include <cstring>

namespace media {
namespace {

// At t = 0 this gives x0 and at t = 1 it gives x1, so neighbouring segments meet.
float hermite(float xm1, float x0, float x1, float x2, float t)
{
    const float c = (x1 - xm1) * 0.5f;
    const float v = x0 - x1;
    const float w = c + v;
    const float a = w + v + (x2 - x0) * 0.5f;
    const float b = w + a;
    return ((a * t - b) * t + c) * t + x0;
}

}  // namespace

void Resampler::setRates(int inRate, int outRate)
{
    m_step = (inRate > 0 && outRate > 0) ? static_cast<double>(inRate) / outRate : 1.0;
}

void Resampler::pushFrame(float left, float right)
{
    std::memmove(m_history[0], m_history[1], sizeof(m_history[0]) * 3);
    m_history[3][0] = left;
    m_history[3][1] = right;
}

Resampler::Progress Resampler::process(const float* in, std::size_t inFrames, float* out, std::size_t outFrames)
{
    Progress progress;
    if (in == nullptr) m_ending = true;
    if (passthrough()) {
        const std::size_t n = in == nullptr ? 0 : std::min(inFrames, outFrames);
        if (n > 0) std::memcpy(out, in, n * 2 * sizeof(float));
        // Passthrough puts nothing in the history, so there is no tail to drain.
        if (m_ending) m_flushLeft = 0;
        return {n, n};
    }
    while (progress.produced < outFrames) {
        while (m_position >= 1.0) {
            if (!m_ending && progress.consumed < inFrames) {
                pushFrame(in[2 * progress.consumed], in[2 * progress.consumed + 1]);
                ++progress.consumed;
            } else if (m_ending && m_flushLeft > 0) {
                pushFrame(0.0f, 0.0f);
                --m_flushLeft;
            } else {
                // m_position stays at 1 or more, so the next call first takes in the frame still
                // owed.
                return progress;
            }
            m_position -= 1.0;
        }
        const auto t = static_cast<float>(m_position);
        float* frame = out + 2 * progress.produced;
        for (int c = 0; c < 2; ++c) {
            frame[c] = hermite(m_history[0][c], m_history[1][c], m_history[2][c], m_history[3][c], t);
        }
        ++progress.produced;
        // From 44100 to 48000 Hz this adds 0.91875 a frame, so some outputs take in no new input.
        m_position += m_step;
    }
    return progress;
}

}  // namespace media
