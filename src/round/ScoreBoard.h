#pragma once
// The score board's reactions to its labels: reach at 4 points, and at 5 the match end.

#include "game/Types.h"
#include "round/Board.h"
#include "round/MatchEnd.h"
#include "round/Rules.h"

#include <array>

namespace game::round {

// What the score board works on: the ten labels, each of whose changes runs the check, and by name the
// four it reads and shows.
struct ScoreElements {
    std::array<platform::Label*, kTenCount> ten{};  // nullptr where the screen has no such member
    platform::Label* cpuScore = nullptr;
    platform::Label* playerScore = nullptr;
    platform::Label* cpuReach = nullptr;
    platform::Label* playerReach = nullptr;
};

class ScoreBoard {
public:
    ScoreBoard(const ScoreElements& elements, MatchEnd& matchEnd);
    ScoreBoard(const ScoreBoard&) = delete;
    ScoreBoard& operator=(const ScoreBoard&) = delete;

    // Runs on every change of a ten label's text.
    void tenCheck();

    int cpuScore() const;
    int playerScore() const;
    bool matchOver() const { return m_matchEnd.over(); }

private:
    ScoreElements m_elements;
    MatchEnd& m_matchEnd;
};

}  // namespace game::round
