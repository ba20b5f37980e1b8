#pragma once
// Plays the rounds of a match on one game screen: the count-in, the three play modes, the computer's hand,
// the judge, the score board's reactions and the match end. It wires itself to the board's events when constructed.

#include "game/Types.h"
#include "round/Board.h"
#include "round/LevelMusic.h"
#include "round/LevelRules.h"
#include "round/MatchEnd.h"
#include "round/ReaderAid.h"
#include "round/Roulettes.h"
#include "round/Rules.h"
#include "round/ScoreBoard.h"

#include <functional>
#include <optional>

namespace platform {
class RandomSource;
}

namespace game::round {

struct RoundContext {
    LevelPlay play;
    RouletteCounters& counters;
    platform::RandomSource& random;
    std::function<void()> unlockNextLevel;     // the player won a match that does not end in the credits
    int clientHeightTwips = 0;                 // the window's client area, where the credits roll
    platform::Announcer* announcer = nullptr;  // where a screen reader is told the round's steps
};

class RoundEngine {
public:
    RoundEngine(Board& board, RoundContext context);
    RoundEngine(const RoundEngine&) = delete;
    RoundEngine& operator=(const RoundEngine&) = delete;

    // The computer's hand in the normal mode, after the player's pick in Text1.
    void cpuKime();
    // Judges deme against deme2 and carries out the outcome.
    RoundOutcome hantei();

    LevelMusic& music() { return m_music; }
    MatchEnd& matchEnd() { return m_matchEnd; }

private:
    void onGoClick();
    void onGoTick();
    void onGoureiTick();
    void onGoureiTTTick();
    void onGoureiT2Tick();
    void onPick(int slot);
    void onHanTick();
    void onKatiTick();
    void onWaraiTick();
    // What a point brings, for a screen reader: the new score, a reach, the result.
    void sayPoint(bool cpuScored);

    bool tieCall() const;
    void showHandButtons(bool shown);
    void onTie();
    void onPlayerPoint();
    void onCpuPoint();

    Board& m_board;
    RoundContext m_context;
    LevelRules m_rules;
    ReaderAid m_aid;
    Roulettes m_roulettes;
    LevelMusic m_music;
    MatchEnd m_matchEnd;
    ScoreBoard m_scoreBoard;
};

}  // namespace game::round
