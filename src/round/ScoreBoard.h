#pragma once
// The score board's reactions to its labels: reach at 4 points, and at 5 the match end.

#include "game/Types.h"
#include "round/Board.h"
#include "round/MatchEnd.h"
#include "round/Rules.h"

namespace game::round {

class ScoreBoard {
public:
    ScoreBoard(Board& board, MatchEnd& matchEnd);
    ScoreBoard(const ScoreBoard&) = delete;
    ScoreBoard& operator=(const ScoreBoard&) = delete;

    // Runs on every change of a ten label's text.
    void tenCheck();

    int cpuScore() const;
    int playerScore() const;
    bool matchOver() const { return m_matchEnd.over(); }

private:
    Board& m_board;
    MatchEnd& m_matchEnd;
};

}  // namespace game::round
