#pragma once

#include <cmath>
#include <numbers>

namespace soundpack {

// A two-pole resonator with unity gain at 0 Hz, the building block of a cascade formant filter.
class Resonator {
public:
    void tune(double frequency, double bandwidth, double rate)
    {
        const double r = std::exp(-std::numbers::pi * bandwidth / rate);
        m_c = -r * r;
        m_b = 2.0 * r * std::cos(2.0 * std::numbers::pi * frequency / rate);
        m_a = 1.0 - m_b - m_c;
    }

    double process(double x)
    {
        const double y = m_a * x + m_b * m_y1 + m_c * m_y2;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    double m_a = 1.0;
    double m_b = 0.0;
    double m_c = 0.0;
    double m_y1 = 0.0;
    double m_y2 = 0.0;
};

}  // namespace soundpack
