#pragma once
// The levels, one row each: everything in which one level differs from another, from its screen and its
// rounds to what winning it opens and its button on the title. Whatever depends on the level reads it
// from its row.

#include "game/Types.h"
#include "platform/Units.h"
#include "round/LevelRules.h"
#include "screens/Design.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace game::screens {

// Where a screen's elements stand: the Normal screen has places of its own, the others share theirs.
enum class Placement { Own, Shared };

// What a level's game screen has of its own; the rest of its design is the same on every screen.
struct LevelLook {
    QString caption;
    int width, height;
    std::uint32_t background;
    Placement placement;
    QString cpuName;
    platform::TwipsRect cpuNameBox;
    std::uint32_t cpuNameColour, playerNameColour, modeColour, chantColour;
    QString closeText;
    std::vector<ElementRef> stacking;  // labels and pictures, topmost first
    std::vector<ElementRef> tabOrder;
    ElementRef focus;
};

struct TitleButtonDesign {
    platform::TwipsRect box;
    QString text;
    std::uint32_t face;
    bool openAtStart;  // the others wait for a won match of the level before
};

struct LevelRow {
    Level level;
    LevelLook look;
    round::LevelPlay play;
    std::optional<Level> unlocks;  // the level whose title button a won match opens
    TitleButtonDesign titleButton;
};

// Every level, in the order of the title's buttons.
const std::array<LevelRow, kLevelCount>& levels();
const LevelRow& levelRow(Level level);

}  // namespace game::screens
