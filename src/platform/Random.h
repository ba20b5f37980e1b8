#pragma once
// The random source of the rounds: before every draw it is reseeded from the system clock.

#include <cstdint>

namespace platform {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A number uniform in [0, 1).
    virtual double next() = 0;
};

// The whole part of 3 × r: 0, 1 or 2.
int handDraw(RandomSource& source);
// The whole part of 100 × r: 0 to 99.
int percentDraw(RandomSource& source);

// Mixes a high-resolution clock reading into a generator seeded once from the system's entropy, so that
// two draws within one clock tick still differ and every draw stays uniform.
class ClockMixedRandom final : public RandomSource {
public:
    ClockMixedRandom();
    double next() override;

private:
    std::uint64_t m_state;
};

}  // namespace platform
