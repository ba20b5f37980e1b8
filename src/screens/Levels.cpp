/*
 * Holds the table of the three levels and hands it out read-only, whole through levels() or one
 * row at a time through levelRow(). The table is built on the first call and then kept, so callers
 * may hold references into it. The title walks the rows to make its buttons, the warm-up walks
 * them to draw each game screen, and Navigation reads a row's unlocks after a win. The rows form a
 * chain: Normal opens Strong, Strong opens Strongest, and Strongest opens nothing.
 */
#include "screens/Levels.h"

#include "game/Texts.h"
#include "sound/Inventory.h"

#include <cstddef>

namespace game::screens {
namespace {

// Shorthand for the stacking lists: ten(8) is {Element::Ten, 8}. The number names the element and
// is not its place in the list, so gaps are normal: only Strongest stacks a ten(6).
ElementRef ten(int i) { return {Element::Ten, i}; }
ElementRef youso(int i) { return {Element::Youso, i}; }
ElementRef endme(int i) { return {Element::Endme, i}; }

const ElementRef deme{Element::Deme}, deme2{Element::Deme2}, gourei{Element::Gourei}, katip{Element::Katip};
const ElementRef watasi{Element::Watasi};
// These and the two commands below take part in tabOrder and focus, not in stacking, which is for
// labels and pictures.
const ElementRef go{Element::Go}, teisi{Element::Teisi}, teisi2{Element::Teisi2};
// Elements of a game screen, not the title's level buttons, which are reached through
// Title::command().
const ElementRef command1{Element::Command1}, command2{Element::Command2};

// Each row must stand at its own level's levelIndex(), because levelRow() finds it by position. A
// level with openAtStart false must be named in another row's unlocks, or no win would enable its
// button. The stacking lists are related: Strong keeps katip on top and reverses the rest of
// Normal's list, while Strongest moves katip to the bottom and puts watasi, the endme elements and
// ten(6) above the rest.
std::array<LevelRow, kLevelCount> makeLevels()
{
    // Designated initialisers must keep the order in which the structs declare their fields. Sizes
    // are in twips, 1440 to the inch: at 96 pixels per inch a pixel is 15 twips, so Normal's 12510
    // by 9330 is 834 by 622 pixels.
    return {{
        {.level = Level::Normal,
         .look = {.caption = texts::kLevelCaptions[0],
                  .width = 12510,
                  .height = 9330,
                  .background = 0xC0FFC0,
                  .placement = Placement::Own,
                  .cpuName = texts::kCpuNames[0],
                  .cpuNameBox = {2970, 2070, 1905, 1170},
                  .cpuNameColour = 0xFF8080,
                  .playerNameColour = 0x008000,
                  .modeColour = 0xFF8080,
                  .chantColour = 0x00FF00,
                  .closeText = texts::kCloseTexts[0],
                  .stacking = {katip, ten(8), ten(7), ten(5), ten(4), ten(3), youso(6), ten(2), ten(1), ten(0),
                               youso(5), youso(4), youso(3), deme2, gourei, youso(2), youso(1), youso(0), deme},
                  .tabOrder = {teisi, go, teisi2, command1, command2},
                  .focus = go},
         .play = {.rules = {.katiMs = 2500,
                            .atodasiLateMs = 250,
                            .atodasiTimingMs = 600,
                            .taiMs = 900,
                            .biasThreshold = std::nullopt},
                  .music = sound::kNormalMusic,
                  .loopIntervalMs = 47000,
                  .victoryMusic = sound::kNormalVictory,
                  .endsInCredits = false},
         .unlocks = Level::Strong,
         .titleButton =
             {.box = {1635, 2910, 1635, 675}, .text = texts::kLevelButtons[0], .face = 0xFF8080, .openAtStart = true}},
        {.level = Level::Strong,
         .look = {.caption = texts::kLevelCaptions[1],
                  .width = 12405,
                  .height = 9510,
                  .background = 0xC0FFFF,
                  .placement = Placement::Shared,
                  .cpuName = texts::kCpuNames[1],
                  .cpuNameBox = {3150, 2100, 1455, 1170},
                  .cpuNameColour = 0xFF00FF,
                  .playerNameColour = 0x00C000,
                  .modeColour = 0xFFFF00,
                  .chantColour = 0x0080FF,
                  .closeText = texts::kCloseTexts[1],
                  .stacking = {katip, deme, youso(0), youso(1), youso(2), gourei, deme2, youso(3), youso(4), youso(5),
                               ten(0), ten(1), ten(2), youso(6), ten(3), ten(4), ten(5), ten(7), ten(8)},
                  .tabOrder = {command2, command1, teisi2, go, teisi},
                  .focus = command2},
         .play = {.rules = {.katiMs = 2000,
                            .atodasiLateMs = 180,
                            .atodasiTimingMs = 450,
                            .taiMs = 750,
                            .biasThreshold = 70},
                  .music = sound::kStrongMusic,
                  .loopIntervalMs = 60000,
                  .victoryMusic = sound::kStrongVictory,
                  .endsInCredits = false},
         .unlocks = Level::Strongest,
         .titleButton =
             {.box = {4200, 2910, 1635, 675}, .text = texts::kLevelButtons[1], .face = 0x8080FF, .openAtStart = false}},
        {.level = Level::Strongest,
         .look = {.caption = texts::kLevelCaptions[2],
                  .width = 12345,
                  .height = 9420,
                  .background = 0xFFC0FF,
                  .placement = Placement::Shared,
                  .cpuName = texts::kCpuNames[2],
                  .cpuNameBox = {2820, 2100, 1875, 1170},
                  .cpuNameColour = 0x00FFFF,
                  .playerNameColour = 0x00FF00,
                  .modeColour = 0xFF8080,
                  .chantColour = 0x0000FF,
                  .closeText = texts::kCloseTexts[2],
                  .stacking = {watasi,   endme(10), endme(9), endme(8), ten(6),   endme(7), endme(6), endme(5),
                               endme(4), endme(3),  endme(2), endme(1), endme(0), ten(8),   ten(7),   ten(5),
                               ten(4),   ten(3),    youso(6), ten(2),   ten(1),   ten(0),   youso(5), youso(4),
                               youso(3), deme2,     gourei,   youso(2), youso(1), youso(0), deme,     katip},
                  .tabOrder = {teisi, go, teisi2, command1, command2},
                  .focus = go},
         // The Strongest tune loops like the others, so a long match never falls silent.
         .play = {.rules = {.katiMs = 2000,
                            .atodasiLateMs = 130,
                            .atodasiTimingMs = 250,
                            .taiMs = 550,
                            .biasThreshold = 50},
                  .music = sound::kStrongestMusic,
                  .loopIntervalMs = 49000,
                  .victoryMusic = sound::kEndingMusic,
                  .endsInCredits = true},
         .unlocks = std::nullopt,
         .titleButton =
             {.box = {6750, 2910, 1635, 675}, .text = texts::kLevelButtons[2], .face = 0x0000FF, .openAtStart = false}},
    }};
}

}  // namespace

const std::array<LevelRow, kLevelCount>& levels()
{
    // Built at the first call and initialised once even if several threads arrive together.
    static const std::array<LevelRow, kLevelCount> all = makeLevels();
    return all;
}

// The lookup does no range check, so levelIndex() must give 0 to kLevelCount - 1.
const LevelRow& levelRow(Level level) { return levels()[static_cast<std::size_t>(levelIndex(level))]; }

}  // namespace game::screens
