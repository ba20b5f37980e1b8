#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

namespace soundpack {

// A value that moves in straight lines between (time, value) points and holds beyond the ends.
class Curve {
public:
    Curve(std::initializer_list<std::pair<double, double>> points) : m_points(points) {}
    explicit Curve(std::vector<std::pair<double, double>> points) : m_points(std::move(points)) {}

    double at(double t) const
    {
        if (m_points.empty()) return 0.0;
        if (t <= m_points.front().first) return m_points.front().second;
        for (std::size_t i = 1; i < m_points.size(); ++i) {
            const auto& [t1, v1] = m_points[i];
            if (t <= t1) {
                const auto& [t0, v0] = m_points[i - 1];
                return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
            }
        }
        return m_points.back().second;
    }

private:
    std::vector<std::pair<double, double>> m_points;
};

}  // namespace soundpack
