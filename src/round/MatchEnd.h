#pragma once
// How a match ends: the result text, the music, the blink of the winner's score and, on the level that
// ends in the credits, the ending scene and its credit roll.

#include "game/Types.h"
#include "round/Board.h"
#include "round/EndingRoll.h"
#include "round/LevelMusic.h"
#include "round/LevelRules.h"

#include <array>
#include <functional>
#include <memory>

namespace game::round {

// What the match end works on.
struct MatchEndElements {
    platform::Window* window = nullptr;             // its background darkens for the ending scene
    std::array<platform::Label*, kTenCount> ten{};  // all hidden for the ending scene; nullptr where none
    platform::Label* cpuScore = nullptr;            // each score blinks with its side's result
    platform::Label* playerScore = nullptr;
    platform::Label* cpuReach = nullptr;  // where each side's result is written
    platform::Label* playerReach = nullptr;
    platform::PictureBox* deme = nullptr;  // the hand displays, hidden for the ending scene
    platform::PictureBox* deme2 = nullptr;
    platform::PictureBox* watasi = nullptr;  // Strongest only
    platform::Timer* katiT = nullptr;        // the cheer's, stopped with the music
    platform::Timer* syouri = nullptr;
    platform::Timer* syouri2 = nullptr;
    EndingElements ending;  // Strongest only: the credit roll's
};

class MatchEnd {
public:
    // `rollHeightTwips`: the height of the area the credits roll through, from its top edge.
    MatchEnd(const MatchEndElements& elements, const LevelPlay& play, LevelMusic& music,
             std::function<void()> unlockNextLevel, int rollHeightTwips);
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

    MatchEndElements m_elements;
    LevelPlay m_play;
    LevelMusic& m_music;
    std::function<void()> m_unlockNextLevel;
    std::unique_ptr<EndingRoll> m_roll;
    // Set as a match ends, before its result text is written and so before the nested check that it runs.
    bool m_over = false;
};

}  // namespace game::round
