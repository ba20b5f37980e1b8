#pragma once
// A random source for tests, which plays back the numbers it is given.

#include "platform/Random.h"

#include <deque>

namespace platform {

// Hands out given numbers in order, for tests; once they run out it repeats the last one.
class ScriptedRandom final : public RandomSource {
public:
    void push(double r) { m_values.push_back(r); }
    double next() override;

private:
    std::deque<double> m_values;
    double m_last = 0.0;
};

}  // namespace platform
