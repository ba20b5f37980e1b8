#pragma once
// The Strongest screen's credit roll: one line at a time rises from the bottom edge to beyond the top,
// then the next, without end.

#include "round/Board.h"

#include <cstdint>

namespace game::round {

inline constexpr int kEndingStepTwips = 50;

class EndingRoll {
public:
    EndingRoll(Board& board, int clientTopTwips, int clientHeightTwips);

    // How many lines have finished; the moving line is endme(endingCount mod 11).
    std::int32_t endingCount() const { return m_endingCount; }
    void setEndingCount(std::int32_t count) { m_endingCount = count; }
    void tick();

private:
    Board& m_board;
    int m_clientTop;
    int m_clientHeight;
    std::int32_t m_endingCount = 0;
};

}  // namespace game::round
