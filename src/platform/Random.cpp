/*
 * Mixes 64 bits of state into a double in [0, 1) and scales such doubles to small whole numbers.
 */
#include "platform/Random.h"

#include <chrono>
#include <random>

namespace platform {
namespace {

std::uint64_t splitmix64(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int wholePart(double r, int scale)
{
    // The cast drops the fraction: with scale 3, a draw of 0.67 gives 2.01 and so 2. The clamp
    // covers a source that returns 1.0 or a negative number.
    const int value = static_cast<int>(r * scale);
    return value < 0 ? 0 : (value >= scale ? scale - 1 : value);
}

}  // namespace

int handDraw(RandomSource& source) { return wholePart(source.next(), 3); }
int percentDraw(RandomSource& source) { return wholePart(source.next(), 100); }

ClockMixedRandom::ClockMixedRandom()
{
    std::random_device device;
    m_state = (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

double ClockMixedRandom::next()
{
    // Reseed from the clock, then draw: the clock perturbs the state, the mixer keeps it uniform.
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    m_state ^= static_cast<std::uint64_t>(ticks);
    const std::uint64_t bits = splitmix64(m_state);
    // The top 53 bits fit a double exactly, so the largest result is just under 1.
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

}  // namespace platform
