#pragma once
// Prepares, while the title waits for the player, what opening a game screen would otherwise do first:
// the fonts at their design sizes, their glyphs, and the pictures at their box sizes.

namespace game::screens {

void warmUpGameScreens();

}  // namespace game::screens
