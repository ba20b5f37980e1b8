#pragma once
// How a match ends: the result text, the music, the blink of the winner's score and, on the level that
// ends in the credits, the ending scene and its credit roll.

#include "game/Types.h"
#include "round/Board.h"
#include "round/EndingRoll.h"
#include "round/LevelMusic.h"
#include "round/LevelRules.h"

#include <functional>
#include <memory>

namespace game::round {

class MatchEnd {
public:
    // `rollHeightTwips`: the height of the area the credits roll through, from its top edge.
    MatchEnd(Board& board, const LevelPlay& play, LevelMusic& music, std::function<void()> unlockNextLevel,
             int rollHeightTwips);
    MatchEnd(const MatchEnd&) = delete;
    MatchEnd& operator=(const MatchEnd&) = delete;

    void cpuWin();
    void playerWin();
    bool over() const { return m_over; }
    // The screen's close: the ending music, which plays on through the credits, stops with it.
    void close();

    // The credit roll, on the screens that have one.
    EndingRoll* roll() { return m_roll.get(); }

private:
    void stopMusic();
    void startEnding();
    void onSyouriTick();
    void onSyouri2Tick();

    Board& m_board;
    LevelPlay m_play;
    LevelMusic& m_music;
    std::function<void()> m_unlockNextLevel;
    std::unique_ptr<EndingRoll> m_roll;
    // Set as a match ends, before its result text is written and so before the nested check that it runs.
    bool m_over = false;
};

}  // namespace game::round
