#pragma once
// The Strongest screen's credit roll: one line at a time rises from the bottom edge to beyond the top,
// then the next, without end.

#include "round/Board.h"

#include <array>
#include <cstdint>

namespace game::round {

inline constexpr int kEndingStepTwips = 50;

// What the roll works on.
struct EndingElements {
    std::array<platform::Label*, kEndmeCount> endme{};  // the credit lines, rolled in turn
    platform::Timer* endingT = nullptr;                 // one step
};

class EndingRoll {
public:
    EndingRoll(const EndingElements& elements, int clientTopTwips, int clientHeightTwips);

    // How many lines have finished; the moving line is endme(endingCount mod 11).
    std::int32_t endingCount() const { return m_endingCount; }
    void setEndingCount(std::int32_t count) { m_endingCount = count; }
    void tick();

private:
    EndingElements m_elements;
    int m_clientTop;
    int m_clientHeight;
    std::int32_t m_endingCount = 0;
};

}  // namespace game::round
