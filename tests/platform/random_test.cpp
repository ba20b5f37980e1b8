// The hand and percentage draws cover their ranges evenly, and the clock-mixed source stays uniform and
// never repeats itself within one clock tick.

#include "platform/Random.h"
#include "testing/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

TEST(RandomDraws, DrawsAreTheWholePartOfScaledNumbers)
{
    platform::ScriptedRandom r;
    for (double v : {0.0, 0.3333, 0.3334, 0.6666, 0.6667, 0.9999999}) r.push(v);
    const std::array<int, 6> hands{0, 0, 1, 1, 2, 2};
    for (int expected : hands) EXPECT_EQ(platform::handDraw(r), expected);
    for (double v : {0.0, 0.70, 0.709999, 0.71, 0.999999}) r.push(v);
    for (int expected : {0, 70, 70, 71, 99}) EXPECT_EQ(platform::percentDraw(r), expected);
}

TEST(RandomDraws, ClockMixedDrawsAreUniformAndDistinct)
{
    platform::ClockMixedRandom r;
    constexpr int kDraws = 60000;
    std::array<int, 3> hands{};
    std::array<int, 100> percents{};
    std::set<double> seen;
    for (int i = 0; i < kDraws; ++i) {
        const double v = r.next();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        seen.insert(v);
        ++hands[static_cast<size_t>(static_cast<int>(v * 3))];
        ++percents[static_cast<size_t>(static_cast<int>(r.next() * 100))];
    }
    // Draws in a tight loop share clock ticks; they must still differ.
    EXPECT_EQ(static_cast<int>(seen.size()), kDraws);
    for (int count : hands) EXPECT_NEAR(count, kDraws / 3, kDraws / 3 * 0.05);
    double chi = 0;
    for (int count : percents) chi += (count - kDraws / 100.0) * (count - kDraws / 100.0) / (kDraws / 100.0);
    // 99 degrees of freedom: the 0.999 quantile is about 148.
    EXPECT_LT(chi, 148.0);
}
