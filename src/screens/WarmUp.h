#pragma once
// Prepares, while the title waits for the player, what opening a game screen would otherwise do first:
// the fonts at their design sizes, their glyphs, and the pictures at their box sizes.

#include <QtGlobal>

namespace game::screens {

// The most device pixels across or down a game screen may have for the warm-up to run: more than any
// screen made has (8K is 7680). Past it (an absurd scale factor) the warm-up would cost gigabytes for
// screens that no display shows whole, so each screen draws what it needs when it opens instead.
inline constexpr int kWarmUpMaxDevicePixels = 8192;

// Whether the game screens, at `devicePixelRatio`, are small enough in device pixels to warm up.
bool warmUpFits(qreal devicePixelRatio);

// Warms up at the application's device-pixel ratio; returns whether it did.
bool warmUpGameScreens();
bool warmUpGameScreens(qreal devicePixelRatio);

}  // namespace game::screens
