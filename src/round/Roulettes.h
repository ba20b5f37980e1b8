#pragma once
// The late-play and timing modes: the player's roulette in deme (both modes) and the computer's in deme2
// (timing mode), stopped by a mouse press on teisi or teisi2, which hands the round to the judge.

#include "round/Board.h"
#include "round/LevelRules.h"
#include "round/ReaderAid.h"

namespace platform {
class RandomSource;
}

namespace game::round {

// What the roulettes work on.
struct RouletteElements {
    HandDisplays hands;                       // the player's roulette turns in deme, the computer's in deme2
    platform::PressButton* teisi = nullptr;   // stops the player's
    platform::PressButton* teisi2 = nullptr;  // stops both
    platform::Label* modeLabel = nullptr;     // ten's mode label, cleared at the stop
    platform::Timer* atodasiT = nullptr;      // one step of the player's
    platform::Timer* taiT = nullptr;          // one step of the computer's
    platform::Timer* hanT = nullptr;          // to the judge, after the stop
};

class Roulettes {
public:
    Roulettes(const RouletteElements& elements, const LevelRules& rules, RouletteCounters& counters,
              platform::RandomSource& random, ReaderAid& aid);
    Roulettes(const Roulettes&) = delete;
    Roulettes& operator=(const Roulettes&) = delete;

    // The computer's hand is drawn and shown at once; the player's roulette starts.
    void atodasiStart();
    // Rock and Paper go into the displays at once; both roulettes start, the player's at its faster pace.
    void taimingStart();

private:
    void onAtodasiTick();
    void onTaiTick();
    void onTeisiPress();
    void onTeisi2Press();

    RouletteElements m_elements;
    LevelRules m_rules;
    RouletteCounters& m_counters;
    platform::RandomSource& m_random;
    ReaderAid& m_aid;
};

}  // namespace game::round
