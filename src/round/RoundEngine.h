#pragma once
// Plays the rounds of a match on one game screen: the count-in, the three play modes, the computer's hand,
// the judge and the score board's reactions. It wires itself to the board's events when constructed.

#include "game/Types.h"
#include "round/Board.h"
#include "round/LevelRules.h"

#include <functional>

namespace platform {
class RandomSource;
}

namespace game {

struct RoundContext {
    Level level;
    RouletteCounters& counters;
    platform::RandomSource& random;
    std::function<void()> unlockNextLevel;  // the player won a Normal or Strong match
};

class RoundEngine {
public:
    RoundEngine(Board& board, RoundContext context);
    RoundEngine(const RoundEngine&) = delete;
    RoundEngine& operator=(const RoundEngine&) = delete;

private:
    Board& m_board;
    RoundContext m_context;
    LevelRules m_rules;
};

}  // namespace game
