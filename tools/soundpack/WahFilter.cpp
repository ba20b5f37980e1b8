#include "WahFilter.h"

#include <cmath>
#include <numbers>

namespace soundpack {

WahFilter::WahFilter(Curve centreHz, double q, double mix) : m_centre(std::move(centreHz)), m_q(q), m_mix(mix) {}

void WahFilter::apply(StereoBuffer& buffer) const
{
    // A trapezoidal state-variable filter stays stable however fast the centre moves.
    const double k = 1.0 / m_q;
    for (float* channel : {buffer.left(), buffer.right()}) {
        double ic1 = 0.0;
        double ic2 = 0.0;
        for (std::size_t i = 0; i < buffer.frames(); ++i) {
            const double t = double(i) / StereoBuffer::kRate;
            const double g = std::tan(std::numbers::pi * m_centre.at(t) / StereoBuffer::kRate);
            const double a1 = 1.0 / (1.0 + g * (g + k));
            const double a2 = g * a1;
            const double a3 = g * a2;
            const double x = channel[i];
            const double v3 = x - ic2;
            const double v1 = a1 * ic1 + a2 * v3;
            const double v2 = ic2 + a2 * ic1 + a3 * v3;
            ic1 = 2.0 * v1 - ic1;
            ic2 = 2.0 * v2 - ic2;
            // The band-pass carries the vowel; a little low-pass keeps the note's body.
            const double wet = 2.0 * v1 + 0.3 * v2;
            channel[i] = static_cast<float>(x * (1.0 - m_mix) + wet * m_mix);
        }
    }
}

}  // namespace soundpack
