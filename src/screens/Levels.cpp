#include "screens/Levels.h"

#include "game/Texts.h"
#include "sound/Inventory.h"

#include <cstddef>

namespace game::screens {
namespace {

ElementRef ten(int i) { return {Element::Ten, i}; }
ElementRef youso(int i) { return {Element::Youso, i}; }
ElementRef endme(int i) { return {Element::Endme, i}; }

const ElementRef deme{Element::Deme}, deme2{Element::Deme2}, gourei{Element::Gourei}, katip{Element::Katip};
const ElementRef watasi{Element::Watasi};
const ElementRef go{Element::Go}, teisi{Element::Teisi}, teisi2{Element::Teisi2};
const ElementRef command1{Element::Command1}, command2{Element::Command2};

std::array<LevelRow, kLevelCount> makeLevels()
{
    return {{
        {Level::Normal,
         {texts::kLevelCaptions[0],
          12510,
          9330,
          0xC0FFC0,
          Placement::Own,
          texts::kCpuNames[0],
          {2970, 2070, 1905, 1170},
          0xFF8080,
          0x008000,
          0xFF8080,
          0x00FF00,
          texts::kCloseTexts[0],
          {katip, ten(8), ten(7), ten(5), ten(4), ten(3), youso(6), ten(2), ten(1), ten(0), youso(5), youso(4),
           youso(3), deme2, gourei, youso(2), youso(1), youso(0), deme},
          {teisi, go, teisi2, command1, command2},
          go},
         {{2500, 250, 600, 900, std::nullopt}, sound::kNormalMusic, 47000, sound::kNormalVictory, false},
         Level::Strong,
         {{1635, 2910, 1635, 675}, texts::kLevelButtons[0], 0xFF8080, true}},
        {Level::Strong,
         {texts::kLevelCaptions[1],
          12405,
          9510,
          0xC0FFFF,
          Placement::Shared,
          texts::kCpuNames[1],
          {3150, 2100, 1455, 1170},
          0xFF00FF,
          0x00C000,
          0xFFFF00,
          0x0080FF,
          texts::kCloseTexts[1],
          {katip, deme, youso(0), youso(1), youso(2), gourei, deme2, youso(3), youso(4), youso(5), ten(0), ten(1),
           ten(2), youso(6), ten(3), ten(4), ten(5), ten(7), ten(8)},
          {command2, command1, teisi2, go, teisi},
          command2},
         {{2000, 180, 450, 750, 70}, sound::kStrongMusic, 60000, sound::kStrongVictory, false},
         Level::Strongest,
         {{4200, 2910, 1635, 675}, texts::kLevelButtons[1], 0x8080FF, false}},
        {Level::Strongest,
         {texts::kLevelCaptions[2],
          12345,
          9420,
          0xFFC0FF,
          Placement::Shared,
          texts::kCpuNames[2],
          {2820, 2100, 1875, 1170},
          0x00FFFF,
          0x00FF00,
          0xFF8080,
          0x0000FF,
          texts::kCloseTexts[2],
          {watasi,   endme(10), endme(9), endme(8), ten(6), endme(7), endme(6), endme(5), endme(4), endme(3), endme(2),
           endme(1), endme(0),  ten(8),   ten(7),   ten(5), ten(4),   ten(3),   youso(6), ten(2),   ten(1),   ten(0),
           youso(5), youso(4),  youso(3), deme2,    gourei, youso(2), youso(1), youso(0), deme,     katip},
          {teisi, go, teisi2, command1, command2},
          go},
         // The Strongest tune loops like the others, so a long match never falls silent.
         {{2000, 130, 250, 550, 50}, sound::kStrongestMusic, 49000, sound::kEndingMusic, true},
         std::nullopt,
         {{6750, 2910, 1635, 675}, texts::kLevelButtons[2], 0x0000FF, false}},
    }};
}

}  // namespace

const std::array<LevelRow, kLevelCount>& levels()
{
    static const std::array<LevelRow, kLevelCount> all = makeLevels();
    return all;
}

const LevelRow& levelRow(Level level) { return levels()[static_cast<std::size_t>(levelIndex(level))]; }

}  // namespace game::screens
