#include "game/Credits.h"
#include "round/RoundEngine.h"
#include "screens/Design.h"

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
    int normalLeft, normalTop, left, top;
};

struct LevelLook {
    QString caption;
    int width, height;
    std::uint32_t background;
    QString cpuName;
    platform::TwipsRect cpuNameBox;
    std::uint32_t cpuNameColour, playerNameColour, modeColour, chantColour;
    QString closeText;
};

platform::TwipsRect box(Level level, At at, int width, int height)
{
    return level == Level::Normal ? platform::TwipsRect{at.normalLeft, at.normalTop, width, height}
                                  : platform::TwipsRect{at.left, at.top, width, height};
}

ElementRef ten(int i) { return {Element::Ten, i}; }
ElementRef youso(int i) { return {Element::Youso, i}; }
ElementRef endme(int i) { return {Element::Endme, i}; }

std::vector<ElementRef> stackingOf(Level level)
{
    const ElementRef deme{Element::Deme}, deme2{Element::Deme2}, gourei{Element::Gourei}, katip{Element::Katip};
    switch (level) {
    case Level::Normal:
        return {katip,    ten(8),   ten(7),   ten(5), ten(4), ten(3),   youso(6), ten(2),   ten(1), ten(0),
                youso(5), youso(4), youso(3), deme2,  gourei, youso(2), youso(1), youso(0), deme};
    case Level::Strong:
        return {katip,  deme,   youso(0), youso(1), youso(2), gourei, deme2,  youso(3), youso(4), youso(5),
                ten(0), ten(1), ten(2),   youso(6), ten(3),   ten(4), ten(5), ten(7),   ten(8)};
    case Level::Strongest:
        return {{Element::Watasi}, endme(10), endme(9), endme(8), ten(6),   endme(7), endme(6), endme(5), endme(4),
                endme(3),          endme(2),  endme(1), endme(0), ten(8),   ten(7),   ten(5),   ten(4),   ten(3),
                youso(6),          ten(2),    ten(1),   ten(0),   youso(5), youso(4), youso(3), deme2,    gourei,
                youso(2),          youso(1),  youso(0), deme,     katip};
    }
    return {};
}

GameDesign make(Level level, const LevelLook& look)
{
    GameDesign d{};
    d.level = level;
    d.caption = look.caption;
    d.widthTwips = look.width;
    d.heightTwips = look.height;
    d.background = look.background;

    d.deme2 = {box(level, {5003, 1403, 4883, 1463}, 2475, 2475), Art::None, true, true};
    d.deme = {box(level, {5033, 5453, 4913, 5513}, 2475, 2475), Art::None, true, true};
    d.youso[kPlayerRock] = {box(level, {4163, 8070, 4043, 8130}, 1275, 1275), Art::RockUp, false};
    d.youso[kPlayerScissors] = {box(level, {5618, 8070, 5498, 8130}, 1275, 1275), Art::ScissorsUp, false};
    d.youso[kPlayerPaper] = {box(level, {7073, 8070, 6953, 8130}, 1275, 1275), Art::PaperUp, false};
    d.youso[kCpuPaper] = {box(level, {2340, -60, 2220, 0}, 1275, 1275), Art::PaperDown, false};
    d.youso[kCpuRock] = {box(level, {1230, 0, 1110, 60}, 1275, 1275), Art::RockDown, false};
    d.youso[kCpuScissors] = {box(level, {120, 390, 0, 450}, 1275, 1275), Art::ScissorsDown, false};
    d.youso[kBlankSlot] = {box(level, {3630, 60, 3510, 120}, 465, 495), Art::None, false};
    d.katip = {box(level, {1170, 6240, 1080, 6600}, 2085, 2085), Art::Cheer, false};

    d.gourei0 = {box(level, {4448, 4020, 4328, 4080}, 3615, 1200),
                 round::kFirstCall,
                 FontSpec{kPop, 60},
                 look.chantColour,
                 Sizing::ToTextKeepCentre,
                 false,
                 false};

    const FontSpec score{kGothic, 48, true};
    const FontSpec reach{kGothic, 21.75, true, true};
    d.ten[kCpuScore] =
        LabelDesign{box(level, {8190, 2040, 8070, 2100}, 1125, 1005), QStringLiteral("0"), score, kScoreColour};
    d.ten[kVersus] =
        LabelDesign{box(level, {8190, 4170, 8070, 4230}, 1215, 1005), QStringLiteral("対"), score, kScoreColour};
    d.ten[kPlayerScore] =
        LabelDesign{box(level, {8190, 6360, 8070, 6420}, 1125, 1005), QStringLiteral("0"), score, kScoreColour};
    d.ten[kCpuName] =
        LabelDesign{look.cpuNameBox, look.cpuName, FontSpec{kGothic, 30, true}, look.cpuNameColour, Sizing::Box, true};
    d.ten[kPlayerName] = LabelDesign{box(level, {3270, 6420, 3150, 6510}, 1545, 555), QStringLiteral("わたし"),
                                     FontSpec{kGothic, 27.75, true}, look.playerNameColour, Sizing::ToTextKeepCentre};
    d.ten[kModeLabel] = LabelDesign{box(level, {6090, 210, 5970, 270}, 345, 960), QString(), score, look.modeColour,
                                    Sizing::ToTextKeepCentre};
    d.ten[kCpuReach] = LabelDesign{box(level, {9600, 2310, 9480, 2370}, 1215, 435),
                                   round::kReach,
                                   reach,
                                   kReachColour,
                                   Sizing::ToTextKeepLeft,
                                   false,
                                   false};
    d.ten[kPlayerReach] = LabelDesign{box(level, {9600, 6570, 9480, 6630}, 1215, 435),
                                      round::kReach,
                                      reach,
                                      kReachColour,
                                      Sizing::ToTextKeepLeft,
                                      false,
                                      false};

    const FontSpec stop{kGothic, 18, true};
    d.go = {box(level, {2970, 4290, 2850, 4350}, 1395, 735), QStringLiteral("勝　負"),
            FontSpec{kHeavyGothic, 20.25, false, true}, std::nullopt, true};
    d.teisi = {box(level, {5610, 8010, 5490, 8070}, 1425, 705), QStringLiteral("Stop"), stop, std::nullopt, false};
    d.teisi2 = {box(level, {5423, 4313, 5340, 4373}, 1665, 705), QStringLiteral("↑Stop↓"), stop, std::nullopt, false};
    d.command1 = {box(level, {9600, 960, 9480, 1020}, 2475, 585), QStringLiteral("ホームページ"), stop, 0xFF80FF, true};
    d.command2 = {box(level, {9600, 240, 9480, 300}, 2505, 585), look.closeText, FontSpec{kGothic, 12, true},
                  std::nullopt, true};
    d.text1 = QString();
    d.text2 = QStringLiteral("0");

    if (level == Level::Strongest) {
        d.watasi = PictureDesign{{9510, 1800, 1905, 1905}, Art::Silhouette, false};
        d.ten[kWinMark] =
            LabelDesign{{11580, 4920, 1035, 885}, QStringLiteral("勝"), score, kScoreColour, Sizing::Box, false, false};
        for (int i = 0; i < kEndmeCount; ++i) {
            // The lines wait just below the client area; the ninth sits 30 twips lower than the rest.
            const int top = i == 8 ? 9450 : 9420;
            d.endme.push_back({{450, top, 0, 555},
                               kCreditLines[static_cast<size_t>(i)],
                               FontSpec{kGothic, 27.75, true},
                               kCreditColour,
                               Sizing::ToTextKeepLeft});
        }
    }

    d.stacking = stackingOf(level);
    const ElementRef teisi{Element::Teisi}, go{Element::Go}, teisi2{Element::Teisi2};
    const ElementRef command1{Element::Command1}, command2{Element::Command2};
    if (level == Level::Strong) {
        d.tabOrder = {command2, command1, teisi2, go, teisi};
        d.focus = command2;
    } else {
        d.tabOrder = {teisi, go, teisi2, command1, command2};
        d.focus = go;
    }
    return d;
}

const std::array<GameDesign, kLevelCount>& designs()
{
    static const std::array<GameDesign, kLevelCount> all{
        make(Level::Normal, {QStringLiteral("tamaroku"),
                             12510,
                             9330,
                             0xC0FFC0,
                             QStringLiteral("ＣＰＵ/普通/"),
                             {2970, 2070, 1905, 1170},
                             0xFF8080,
                             0x008000,
                             0xFF8080,
                             0x00FF00,
                             QStringLiteral("レベル普通/終了")}),
        make(Level::Strong, {QStringLiteral("tamaroku2"),
                             12405,
                             9510,
                             0xC0FFFF,
                             QStringLiteral("ＣＰＵ/強/"),
                             {3150, 2100, 1455, 1170},
                             0xFF00FF,
                             0x00C000,
                             0xFFFF00,
                             0x0080FF,
                             QStringLiteral("レベル強/終了")}),
        make(Level::Strongest, {QStringLiteral("tamaroku3"),
                                12345,
                                9420,
                                0xFFC0FF,
                                QStringLiteral("ＣＰＵ/最強/"),
                                {2820, 2100, 1875, 1170},
                                0x00FFFF,
                                0x00FF00,
                                0xFF8080,
                                0x0000FF,
                                QStringLiteral("レベル最強/終了")}),
    };
    return all;
}

}  // namespace

const GameDesign& gameDesign(Level level) { return designs()[static_cast<size_t>(levelIndex(level))]; }

}  // namespace game::screens
