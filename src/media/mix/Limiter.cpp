/*
 * Turns loud stereo frames down in place: an envelope follows the louder channel's peak, jumps up
 * at once, holds, then decays, and it carries over from one call to the next.
 */
#include "media/mix/Limiter.h"

#include <algorithm>
#include <cmath>

namespace media {

void Limiter::setSampleRate(int sampleRate)
{
    m_release = static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * std::max(sampleRate, 1))));
    m_holdFrames = static_cast<int>(kHoldSeconds * sampleRate);
}

void Limiter::process(float* frames, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        float* frame = frames + 2 * i;
        float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
        if (!std::isfinite(peak)) {
            frame[0] = frame[1] = 0.0f;  // a broken source must not poison the envelope
            peak = 0.0f;
        }
        if (peak >= m_envelope) {
            m_envelope = peak;
            m_holdLeft = m_holdFrames;
        } else if (m_holdLeft > 0) {
            --m_holdLeft;
        } else {
            // The floor at peak keeps the envelope from decaying below the current frame.
            m_envelope = std::max(peak, m_envelope * m_release);
        }
        if (m_envelope > kCeiling) {
            // Both channels share one gain, which keeps the stereo balance: an envelope of 1.78
            // gives 0.5.
            const float gain = kCeiling / m_envelope;
            frame[0] *= gain;
            frame[1] *= gain;
        }
    }
}

}  // namespace media
