#pragma once
// Whether a name is one of the inventory's files, as the tests check every command the game sends.

#include "sound/Inventory.h"

#include <algorithm>
#include <string_view>

inline bool isInventoryFile(std::string_view file)
{
    return std::find(sound::kInventory.begin(), sound::kInventory.end(), file) != sound::kInventory.end();
}
