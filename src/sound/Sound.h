#pragma once
// The game's only way to make or stop a sound: a play or close command text for a file of the inventory,
// sent to the media command interpreter. The interpreter's answer is not looked at.

#include "game/Types.h"
#include "sound/Inventory.h"

#include <string>
#include <string_view>

namespace sound {

struct LevelSound {
    std::string_view levelMusic;
    std::string_view victoryMusic;
    int loopIntervalMs;  // the running time of the level music: the loop restarts it after this
    bool loopsOnLoad;    // whether opening the screen switches the loop on
};

const LevelSound& levelSound(game::Level level);

std::string playCommand(std::string_view file);
std::string closeCommand(std::string_view file);

void soundPlay(std::string_view file);
void soundClose(std::string_view file);

}  // namespace sound
