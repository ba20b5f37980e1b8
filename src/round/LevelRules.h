#pragma once
// The round's timings and the computer's bias, and what else a level's rounds are played with. Every
// interval of a round is named here; the values of each level stand in its row of the level table.

#include "game/Types.h"

#include <optional>
#include <string_view>

namespace game::round {

inline constexpr int kGoMs = 500;        // start click to the first call
inline constexpr int kGoureiMs = 700;    // first call to the second
inline constexpr int kGoureiTTMs = 700;  // second call to the mode choice
inline constexpr int kGoureiT2Ms = 500;  // mode choice to the hand buttons
inline constexpr int kHanMs = 1000;      // pick to the judge
inline constexpr int kWaraiMs = 1500;    // the computer's laugh, after which a reader's focus goes to the start
inline constexpr int kSyouriMs = 500;    // blink of the match result
inline constexpr int kEndingMs = 30;     // one step of the ending roll

struct LevelRules {
    int katiMs;                        // how long the cheer picture stays
    int atodasiLateMs;                 // the player's roulette in the late-play mode
    int atodasiTimingMs;               // the player's roulette in the timing mode
    int taiMs;                         // the computer's roulette in the timing mode
    std::optional<int> biasThreshold;  // percentage draws up to this give a fair hand; none: always fair
};

// Everything in which the rounds of one level differ from another's.
struct LevelPlay {
    LevelRules rules;
    std::string_view music;         // the level music, played from the screen's opening
    int loopIntervalMs;             // its running time: the loop restarts it after this
    std::string_view victoryMusic;  // what a won match plays
    bool endsInCredits;             // a won match goes on to the ending scene and its credit roll
};

}  // namespace game::round
