#pragma once
// How a match ends: the result text, the music, the blink of the winner's score and, on the Strongest
// screen, the ending scene and its credit roll.

#include "game/Types.h"
#include "round/Board.h"
#include "round/EndingRoll.h"
#include "round/LevelMusic.h"

#include <QString>

#include <functional>
#include <memory>

namespace game::round {

inline const QString kCpuWins = QStringLiteral("ＣＰＵの勝ち");
inline const QString kPlayerWins = QStringLiteral("私の勝ち");

class MatchEnd {
public:
    // `rollHeightTwips`: the height of the area the credits roll through, from its top edge.
    MatchEnd(Board& board, Level level, LevelMusic& music, std::function<void()> unlockNextLevel, int rollHeightTwips);
    MatchEnd(const MatchEnd&) = delete;
    MatchEnd& operator=(const MatchEnd&) = delete;

    void cpuWin();
    void playerWin();
    bool over() const { return m_over; }

    // The credit roll, on the screens that have one.
    EndingRoll* roll() { return m_roll.get(); }

private:
    void stopMusic();
    void startEnding();
    void onSyouriTick();
    void onSyouri2Tick();

    Board& m_board;
    Level m_level;
    LevelMusic& m_music;
    std::function<void()> m_unlockNextLevel;
    std::unique_ptr<EndingRoll> m_roll;
    // Set as a match ends, before its result text is written and so before the nested check that it runs.
    bool m_over = false;
};

}  // namespace game::round
