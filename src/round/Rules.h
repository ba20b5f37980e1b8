#pragma once
// The round's decisions as plain functions, free of widgets and Qt: the judge, the computer's choice, the
// play mode for a total and what a score means. The event handlers read the labels, call these and write
// the labels back in their own order.

#include "game/Types.h"
#include "round/LevelRules.h"

namespace platform {
class RandomSource;
}

namespace game::round {

// The verdict when the player shows `player` and the computer `cpu`.
RoundOutcome judge(Hand player, Hand cpu);

// The hand that beats `hand`.
Hand handThatBeats(Hand hand);

// The computer's hand in the normal mode after the player picked `pick`. On a level with a bias it first
// draws a percentage: up to and including the threshold it plays fair, above it plays the hand that beats
// the pick. A fair hand is one more draw. The draws are taken from `random` in that order, no more.
Hand cpuChoice(const LevelRules& rules, Hand pick, platform::RandomSource& random);

// A fair hand from one hand draw, as the computer plays it in the normal and late-play modes.
Hand fairCpuHand(platform::RandomSource& random);

// The play mode for a total of both scores: it turns normal, late play, timing, normal, ...
PlayMode modeForTotal(int total);

// What a side's new score sets off.
enum class ScoreEvent { None, Reach, Win };
inline constexpr int kReachScore = 4;
inline constexpr int kWinningScore = 5;
ScoreEvent scoreEvent(int score);

}  // namespace game::round
