#pragma once
// The round's timings and the computer's bias, per level. Every interval of a round is named here.

#include "game/Types.h"

#include <optional>

namespace game::round {

inline constexpr int kGoMs = 500;        // start click to the first call
inline constexpr int kGoureiMs = 700;    // first call to the second
inline constexpr int kGoureiTTMs = 700;  // second call to the mode choice
inline constexpr int kGoureiT2Ms = 500;  // mode choice to the hand buttons
inline constexpr int kHanMs = 1000;      // pick to the judge
inline constexpr int kSyouriMs = 500;    // blink of the match result
inline constexpr int kEndingMs = 30;     // one step of the ending roll

struct LevelRules {
    int katiMs;                        // how long the cheer picture stays
    int atodasiLateMs;                 // the player's roulette in the late-play mode
    int atodasiTimingMs;               // the player's roulette in the timing mode
    int taiMs;                         // the computer's roulette in the timing mode
    std::optional<int> biasThreshold;  // percentage draws up to this give a fair hand; none: always fair
};

constexpr LevelRules levelRules(Level level)
{
    switch (level) {
    case Level::Normal: return {2500, 250, 600, 900, std::nullopt};
    case Level::Strong: return {2000, 180, 450, 750, 70};
    case Level::Strongest: return {2000, 130, 250, 550, 50};
    }
    return {2500, 250, 600, 900, std::nullopt};
}

}  // namespace game::round
