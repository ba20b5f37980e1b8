#pragma once
// The score board's reactions to its labels: reach at 4 points, the match end at 5 with its result text,
// music and blink, the unlock of the next level, and on the Strongest screen the start of the ending roll.

#include "game/Types.h"
#include "round/Board.h"
#include "round/Rules.h"

#include <QString>

#include <functional>

namespace game::round {

inline const QString kReach = QStringLiteral("リーチ");
inline const QString kCpuWins = QStringLiteral("ＣＰＵの勝ち");
inline const QString kPlayerWins = QStringLiteral("私の勝ち");

class ScoreBoard {
public:
    ScoreBoard(Board& board, Level level, std::function<void()> unlockNextLevel);
    ScoreBoard(const ScoreBoard&) = delete;
    ScoreBoard& operator=(const ScoreBoard&) = delete;

    // Runs on every change of a ten label's text.
    void tenCheck();

    int cpuScore() const;
    int playerScore() const;
    bool matchOver() const { return m_matchOver; }

private:
    void cpuWin();
    void playerWin();
    void stopLevelMusic();
    void startEnding();
    void onSyouriTick();
    void onSyouri2Tick();

    Board& m_board;
    Level m_level;
    std::function<void()> m_unlockNextLevel;
    // Set as a match ends, before its result text is written and so before the nested check that it runs.
    bool m_matchOver = false;
};

}  // namespace game::round
