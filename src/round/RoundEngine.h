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

// What the round engine works on itself, besides what it hands its parts.
struct RoundElements {
    HandDisplays hands;                     // the player's picks are youso's first three
    platform::PictureBox* katip = nullptr;  // the cheer
    platform::Label* gourei0 = nullptr;     // the call
    platform::Label* cpuScore = nullptr;    // ten's, written as a point is won
    platform::Label* playerScore = nullptr;
    platform::Label* modeLabel = nullptr;     // ten's mode label
    platform::PushButton* go = nullptr;       // starts a round
    platform::PressButton* teisi = nullptr;   // takes the focus in the late-play mode
    platform::PressButton* teisi2 = nullptr;  // and in the timing mode
    platform::TextField* text1 = nullptr;     // the slot picked
    platform::TextField* text2 = nullptr;     // 1 after a tie
    platform::Timer* goT = nullptr;
    platform::Timer* goureiT = nullptr;
    platform::Timer* goureiTT = nullptr;
    platform::Timer* goureiT2 = nullptr;
    platform::Timer* hanT = nullptr;
    platform::Timer* katiT = nullptr;
    platform::Timer* waraiT = nullptr;
};

// The board split into what each class of the round works on, each part named.
struct RoundParts {
    RoundElements engine;
    HandDisplays readerAid;
    RouletteElements roulettes;
    platform::Timer* musicLoop = nullptr;  // roopT
    MatchEndElements matchEnd;
    ScoreElements scoreBoard;
};
// The one place the board is taken apart.
RoundParts partsOf(const Board& board);

class RoundEngine {
public:
    RoundEngine(const RoundParts& parts, RoundContext context);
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

    RoundElements m_elements;
    RoundContext m_context;
    LevelRules m_rules;
    ReaderAid m_aid;
    Roulettes m_roulettes;
    LevelMusic m_music;
    MatchEnd m_matchEnd;
    ScoreBoard m_scoreBoard;
};

}  // namespace game::round
