/*
 * Turns each level's row into the complete description of its game screen. The shared positions,
 * texts and fonts are written out here, while the caption, the colours that vary, the stacking and
 * the focus come from the row's look, and a few elements are added just for a level that ends in
 * credits. The designs are built together on first use and kept, so callers get references that
 * stay good until the program ends.
 */
#include "game/Texts.h"
#include "screens/Design.h"
#include "screens/Levels.h"

namespace game::screens {
namespace {

using platform::FontSpec;
using platform::kGothic;
using platform::kHeavyGothic;
using platform::kPop;
using Sizing = platform::Label::Sizing;

constexpr std::uint32_t kScoreColour = 0xC000C0;
constexpr std::uint32_t kReachColour = 0x0000FF;
constexpr std::uint32_t kCreditColour = 0xFFFF00;

// Positions on the Normal screen, and on the Strong and Strongest screens, which share theirs.
struct At {
    // Two top-left corners in twips, the Own placement's first and the Shared one's second. {5033,
    // 5453, 4913, 5513} puts an element at 5033, 5453 on the Normal screen and at 4913, 5513 on
    // the others.
    int normalLeft, normalTop, left, top;
};

platform::TwipsRect box(Placement placement, At at, int width, int height)
{
    return placement == Placement::Own ? platform::TwipsRect{at.normalLeft, at.normalTop, width, height}
                                       : platform::TwipsRect{at.left, at.top, width, height};
}

// Adds a row for element E: the look must be of E's kind.
template <Element E>
void add(GameDesign& d, int index, const typename ElementKind<E>::Look& look)
{
    d.elements.emplace_back(ElementRow<E>{index, look});
}

GameDesign make(const LevelRow& row)
{
    const LevelLook& look = row.look;
    const Placement at = look.placement;
    GameDesign d{};
    d.level = row.level;
    d.caption = look.caption;
    d.widthTwips = look.width;
    d.heightTwips = look.height;
    d.background = look.background;

    // One flag decides the silhouette, the win mark and the credit lines. GameScreen::buildTimers
    // makes endingT under the same flag, so the credits' widgets and their timer exist together or
    // not at all.
    const bool ending = row.play.endsInCredits;

    add<Element::Deme>(d, 0, PictureDesign{box(at, {5033, 5453, 4913, 5513}, 2475, 2475), Art::None, true, true});
    add<Element::Deme2>(d, 0, PictureDesign{box(at, {5003, 1403, 4883, 1463}, 2475, 2475), Art::None, true, true});
    // The position in this array becomes the element's index and so its place in the board's
    // youso, which is why the rows must follow the order of the slot constants named beside them.
    const PictureDesign youso[kSlotCount] = {
        {box(at, {4163, 8070, 4043, 8130}, 1275, 1275), Art::RockUp, false},      // kPlayerRock
        {box(at, {5618, 8070, 5498, 8130}, 1275, 1275), Art::ScissorsUp, false},  // kPlayerScissors
        {box(at, {7073, 8070, 6953, 8130}, 1275, 1275), Art::PaperUp, false},     // kPlayerPaper
        {box(at, {2340, -60, 2220, 0}, 1275, 1275), Art::PaperDown, false},       // kCpuPaper
        {box(at, {1230, 0, 1110, 60}, 1275, 1275), Art::RockDown, false},         // kCpuRock
        {box(at, {120, 390, 0, 450}, 1275, 1275), Art::ScissorsDown, false},      // kCpuScissors
        {box(at, {3630, 60, 3510, 120}, 465, 495), Art::None, false},             // kBlankSlot
    };
    for (int i = 0; i < kSlotCount; ++i) add<Element::Youso>(d, i, youso[i]);
    add<Element::Katip>(d, 0, PictureDesign{box(at, {1170, 6240, 1080, 6600}, 2085, 2085), Art::Cheer, false});
    if (ending) add<Element::Watasi>(d, 0, PictureDesign{{9510, 1800, 1905, 1905}, Art::Silhouette, false});

    add<Element::Gourei>(d, 0,
                         LabelDesign{box(at, {4448, 4020, 4328, 4080}, 3615, 1200), texts::kFirstCall,
                                     FontSpec{kPop, 60}, look.chantColour, Sizing::ToTextKeepCentre, false, false});

    const FontSpec score{kGothic, 48, true};
    const FontSpec reach{kGothic, 21.75, true, true};
    auto ten = [&d](std::size_t index, const LabelDesign& label) {
        add<Element::Ten>(d, static_cast<int>(index), label);
    };
    // ScoreBoard reads the two scores back from these labels' texts with toInt, which yields 0 for
    // text that is not a number, so the labels themselves hold the score.
    ten(kCpuScore, {box(at, {8190, 2040, 8070, 2100}, 1125, 1005), texts::kNoPoints, score, kScoreColour});
    ten(kVersus, {box(at, {8190, 4170, 8070, 4230}, 1215, 1005), texts::kVersus, score, kScoreColour});
    ten(kPlayerScore, {box(at, {8190, 6360, 8070, 6420}, 1125, 1005), texts::kNoPoints, score, kScoreColour});
    ten(kCpuName, {look.cpuNameBox, look.cpuName, FontSpec{kGothic, 30, true}, look.cpuNameColour, Sizing::Box, true});
    ten(kPlayerName, {box(at, {3270, 6420, 3150, 6510}, 1545, 555), texts::kPlayerName, FontSpec{kGothic, 27.75, true},
                      look.playerNameColour, Sizing::ToTextKeepCentre});
    ten(kModeLabel,
        {box(at, {6090, 210, 5970, 270}, 345, 960), QString(), score, look.modeColour, Sizing::ToTextKeepCentre});
    if (ending)
        ten(kWinMark, {{11580, 4920, 1035, 885}, texts::kWinMark, score, kScoreColour, Sizing::Box, false, false});
    ten(kCpuReach, {box(at, {9600, 2310, 9480, 2370}, 1215, 435), texts::kReach, reach, kReachColour,
                    Sizing::ToTextKeepLeft, false, false});
    ten(kPlayerReach, {box(at, {9600, 6570, 9480, 6630}, 1215, 435), texts::kReach, reach, kReachColour,
                       Sizing::ToTextKeepLeft, false, false});

    // Testing the flag in the loop condition leaves out all the lines on a level without credits.
    // The index picks both the text and the place in the board's endme, so kCreditLines needs at
    // least kEndmeCount entries.
    for (int i = 0; ending && i < kEndmeCount; ++i) {
        // The lines wait just below the client area; the ninth sits 30 twips lower than the rest.
        const int top = i == 8 ? 9450 : 9420;
        add<Element::Endme>(d, i,
                            LabelDesign{{450, top, 0, 555},
                                        texts::kCreditLines[static_cast<size_t>(i)],
                                        FontSpec{kGothic, 27.75, true},
                                        kCreditColour,
                                        Sizing::ToTextKeepLeft});
    }

    const FontSpec stop{kGothic, 18, true};
    add<Element::Go>(d, 0,
                     ButtonDesign{box(at, {2970, 4290, 2850, 4350}, 1395, 735), texts::kGo,
                                  FontSpec{kHeavyGothic, 20.25, false, true}, std::nullopt, true});
    add<Element::Teisi>(
        d, 0, ButtonDesign{box(at, {5610, 8010, 5490, 8070}, 1425, 705), texts::kStop, stop, std::nullopt, false});
    add<Element::Teisi2>(
        d, 0, ButtonDesign{box(at, {5423, 4313, 5340, 4373}, 1665, 705), texts::kStopBoth, stop, std::nullopt, false});
    add<Element::Command1>(
        d, 0, ButtonDesign{box(at, {9600, 960, 9480, 1020}, 2475, 585), texts::kHomepage, stop, 0xFF80FF, true});
    add<Element::Command2>(d, 0,
                           ButtonDesign{box(at, {9600, 240, 9480, 300}, 2505, 585), look.closeText,
                                        FontSpec{kGothic, 12, true}, std::nullopt, true});
    d.text1 = QString();
    d.text2 = QStringLiteral("0");

    d.stacking = look.stacking;
    d.tabOrder = look.tabOrder;
    d.focus = look.focus;
    return d;
}

// The function-local static is built on the first call and never rebuilt. GameScreen holds a
// reference to its entry for as long as the screen lives, so the array must neither move nor
// change.
const std::array<GameDesign, kLevelCount>& designs()
{
    static const std::array<GameDesign, kLevelCount> all = [] {
        std::array<GameDesign, kLevelCount> made{};
        // Design i comes from row i, while gameDesign looks up by levelIndex, so the rows of
        // levels() must stand in levelIndex order.
        for (std::size_t i = 0; i < made.size(); ++i) made[i] = make(levels()[i]);
        return made;
    }();
    return all;
}

}  // namespace

const GameDesign& gameDesign(Level level) { return designs()[static_cast<size_t>(levelIndex(level))]; }

}  // namespace game::screens
