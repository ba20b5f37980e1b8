#pragma once
// The game's only way to make or stop a sound: a play or close command text for a file of the inventory,
// sent to the media command interpreter. The interpreter's answer is not looked at.

#include "sound/Inventory.h"

#include <string>
#include <string_view>

namespace sound {

std::string playCommand(std::string_view file);
std::string closeCommand(std::string_view file);

void soundPlay(std::string_view file);
void soundClose(std::string_view file);

}  // namespace sound
