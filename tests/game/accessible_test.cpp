// What a screen-reader user meets on each screen: every element named in the tree as the fixtures write it,
// each change announced as it happens (a blinking result once), and press actions that do what the mouse
// does, only where the mouse could.

#include "AccessibleTree.h"
#include "RoundFixture.h"

#include "screens/Pictures.h"

#include <QFile>

#include <map>
#include <ostream>

// Failures show the texts themselves.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using accessible::EventLog;

QString fixture(const QString& name)
{
    QFile file(QStringLiteral(TAMAROKU_TREES_DIR "/") + name + QStringLiteral(".txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(no fixture)");
}

// Every element below `root` has a name, but a label without text, whose name is its empty text.
void expectAllNamed(QAccessibleInterface& root, const QString& path = {})
{
    for (int i = 0; i < root.childCount(); ++i) {
        QAccessibleInterface* child = root.child(i);
        ASSERT_NE(child, nullptr);
        const QString where = path + QStringLiteral("/") + QString::number(i);
        const auto* label = qobject_cast<platform::Label*>(child->object());
        if (!(label && label->text().isEmpty())) {
            EXPECT_FALSE(child->text(QAccessible::Name).isEmpty())
                << "element " << where.toStdString() << " has no name";
        }
        expectAllNamed(*child, where);
    }
}

class AccessibleScreens : public RoundFixture {
protected:
    // The design names of a game screen's elements that change in play.
    std::map<QObject*, QString> designNames()
    {
        std::map<QObject*, QString> names{
            {board().deme, "deme"}, {board().deme2, "deme2"}, {board().gourei0, "gourei0"}, {board().katip, "katip"}};
        for (std::size_t i = 0; i < board().ten.size(); ++i)
            if (board().ten[i]) names[board().ten[i]] = QStringLiteral("ten%1").arg(i);
        for (std::size_t i = 0; i < board().endme.size(); ++i)
            if (board().endme[i]) names[board().endme[i]] = QStringLiteral("endme%1").arg(i);
        return names;
    }
    using Announced = std::vector<std::pair<QString, QString>>;
    Announced announced(const EventLog& log) { return log.announced(designNames()); }
};

struct TreeCase {
    const char* fixture;
    std::optional<Level> level;  // none: the title
};

class TreeAtOpening : public AccessibleScreens, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TreeAtOpening, ReadsAsItsFixtureWithEveryElementNamed)
{
    QWidget* window = &title().window();
    if (GetParam().level) window = &open(*GetParam().level).window();
    EXPECT_EQ(accessible::treeOf(window).toStdString(), fixture(QString::fromLatin1(GetParam().fixture)).toStdString());
    QAccessibleInterface* root = accessible::of(window);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->role(), QAccessible::Window);
    expectAllNamed(*root);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, TreeAtOpening,
                         ::testing::Values(TreeCase{"title", std::nullopt}, TreeCase{"normal", Level::Normal},
                                           TreeCase{"strong", Level::Strong}, TreeCase{"strongest", Level::Strongest}),
                         [](const auto& info) { return std::string(info.param.fixture); });

TEST_F(AccessibleScreens, HandDisplaysAreNamedByTheSlotTheyShow)
{
    open(Level::Normal);
    const QString expected[game::kSlotCount] = {"グー", "チョキ", "パー", "パー", "グー", "チョキ", "なし"};
    for (int slot = 0; slot < game::kSlotCount; ++slot) {
        game::round::showSlot(*board().deme, board().youso, slot);
        game::round::showSlot(*board().deme2, board().youso, slot);
        EXPECT_EQ(accessible::of(board().deme)->text(QAccessible::Name), expected[slot]) << "slot " << slot;
        EXPECT_EQ(accessible::of(board().deme2)->text(QAccessible::Name), expected[slot]) << "slot " << slot;
    }
    // Whose display it is, by the names the screen gives the two sides.
    EXPECT_EQ(accessible::of(board().deme)->text(QAccessible::Description), "わたし");
    EXPECT_EQ(accessible::of(board().deme2)->text(QAccessible::Description), "ＣＰＵ");
}

TEST_F(AccessibleScreens, ARoundAnnouncesTheChantTheModeTheHandsAndTheScoreAsTheyChange)
{
    open(Level::Normal);
    EventLog log;
    click(board().go);
    clock.advance(kCountInMs + game::round::kGoureiT2Ms);
    scriptNormalCpu(Level::Normal, game::kCpuScissors);
    accessible::press(board().youso[game::kPlayerRock]);
    clock.advance(game::round::kHanMs);
    EXPECT_EQ(announced(log), (Announced{
                                  {"gourei0", "じゃん"},       // shown with the first call
                                  {"gourei0", "け ん"},        // the second call
                                  {"ten5", "ノーマルモード"},  // the mode
                                  {"gourei0", "じゃん"},       // back to the first call, hidden
                                  {"deme", "グー"},            // the pick
                                  {"deme2", "チョキ"},         // the computer's hand at the same instant
                                  {"ten5", ""},                // the mode label cleared
                                  {"ten2", "1"},               // the player's point
                              }));
    // The text changes come as text events too, for readers that follow a label's text.
    EXPECT_EQ(log.count(board().ten[game::kPlayerScore], QAccessible::TextUpdated), 1);
    EXPECT_EQ(log.count(board().ten[game::kCpuScore], QAccessible::NameChanged), 0);

    // A tie (the next round plays late, against the computer's Rock) blanks both hands and replays with the
    // tie call, heard when it shows.
    clock.advance(3000);
    random.push(handValue(game::kCpuRock));
    click(board().go);
    clock.advance(kCountInMs);
    stopLateOn(game::kPlayerRock);
    log.clear();
    clock.advance(game::round::kHanMs + game::round::kGoMs);
    EXPECT_EQ(announced(log), (Announced{
                                  {"deme", "なし"},
                                  {"deme2", "なし"},
                                  {"gourei0", "あ い"},  // written while hidden
                                  {"gourei0", "あ い"},  // and read as it shows
                              }));
}

TEST_F(AccessibleScreens, LatePlayAnnouncesEveryStepOfThePlayersRoulette)
{
    open(Level::Normal);
    reachScores(0, 1);
    clock.advance(3000);
    EventLog log;
    random.push(handValue(game::kCpuPaper));
    click(board().go);
    clock.advance(kCountInMs);
    // The last round's hands go at the start click; the computer's hand shows at the start of the mode,
    // before its name; the chant goes back, hidden.
    EXPECT_EQ(announced(log), (Announced{{"deme", "なし"},
                                         {"deme2", "なし"},
                                         {"gourei0", "じゃん"},
                                         {"gourei0", "け ん"},
                                         {"deme2", "パー"},
                                         {"ten5", "あとだしモード"},
                                         {"gourei0", "じゃん"}}));
    log.clear();
    for (int step = 0; step < 4; ++step) clock.advance(board().atodasiT->interval());
    EXPECT_EQ(announced(log), (Announced{{"deme", "グー"}, {"deme", "チョキ"}, {"deme", "パー"}, {"deme", "グー"}}));
}

struct BlinkCase {
    const char* name;
    RoundOutcome lastPoint;
    std::size_t result, score;
    const char* resultText;
};

class BlinkingResult : public AccessibleScreens, public ::testing::WithParamInterface<BlinkCase> {};

TEST_P(BlinkingResult, IsAnnouncedOnceAndItsReachBeforeIt)
{
    const BlinkCase& c = GetParam();
    open(Level::Normal);
    EventLog log;
    reachScores(4, 4);
    QObject* result = board().ten[c.result];
    QObject* score = board().ten[c.score];
    // The reach label is heard when it shows, its text unchanged.
    EXPECT_EQ(log.count(result, QAccessible::NameChanged), 1);
    clock.advance(3000);
    log.clear();
    playRound(c.lastPoint);
    ASSERT_EQ(board().ten[c.result]->text(), c.resultText);
    for (int tick = 0; tick < 20; ++tick) clock.advance(game::round::kSyouriMs);
    EXPECT_EQ(log.count(result, QAccessible::NameChanged), 1) << "the result blinks without being read again";
    EXPECT_EQ(log.count(score, QAccessible::NameChanged), 1) << "the fifth point is read once";
    // The blink still shows and hides them, which the bridge reports as a state, not as a name.
    EXPECT_EQ(log.count(result, QAccessible::ObjectHide), 10);
    EXPECT_EQ(log.count(result, QAccessible::ObjectShow), 10);
    // The point first, then the result it brings.
    const std::map<QObject*, QString> pair{{score, "score"}, {result, "result"}};
    EXPECT_EQ(log.announced(pair), (Announced{{"score", "5"}, {"result", c.resultText}}));
}

INSTANTIATE_TEST_SUITE_P(EitherSide, BlinkingResult,
                         ::testing::Values(BlinkCase{"Cpu", RoundOutcome::CpuPoint, game::kCpuReach, game::kCpuScore,
                                                     "ＣＰＵの勝ち"},
                                           BlinkCase{"Player", RoundOutcome::PlayerPoint, game::kPlayerReach,
                                                     game::kPlayerScore, "私の勝ち"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccessibleScreens, CreditLinesAreOutOfSightUntilTheyRiseAndAreReadAsTheyComeIn)
{
    open(Level::Strongest);
    for (platform::Label* line : board().endme) EXPECT_TRUE(accessible::of(line)->state().offscreen);
    reachScores(0, 4);
    clock.advance(3000);
    EventLog log;
    playRound(RoundOutcome::PlayerPoint);
    log.clear();
    clock.advance(game::round::kEndingMs);  // the first step brings the first line's top into view
    EXPECT_FALSE(accessible::of(board().endme[0])->state().offscreen);
    EXPECT_TRUE(accessible::of(board().endme[1])->state().offscreen);
    EXPECT_EQ(announced(log), (Announced{{"endme0", board().endme[0]->text()}}));
    // Rising on through the window is no news; the next line is read when it comes in.
    log.clear();
    for (int tick = 0; tick < 250 && board().endme[1]->topTwips() >= 9420; ++tick)
        clock.advance(game::round::kEndingMs);
    EXPECT_EQ(announced(log), (Announced{{"endme1", board().endme[1]->text()}}));
    EXPECT_TRUE(accessible::of(board().endme[0])->state().offscreen);
}

TEST_F(AccessibleScreens, HandPicturesPickAsAClickDoesAndOnlyWhenShown)
{
    for (int slot = 0; slot < game::kPlayerSlots; ++slot) {
        open(Level::Normal);
        click(board().go);
        clock.advance(kCountInMs);
        // The hand buttons are not yet shown: no click could reach them, and the press does nothing.
        accessible::press(board().youso[static_cast<size_t>(slot)]);
        EXPECT_TRUE(playerBlank());
        EXPECT_FALSE(isPending("hanT"));
        clock.advance(game::round::kGoureiT2Ms);
        EXPECT_EQ(accessible::actionsOf(board().youso[static_cast<size_t>(slot)]), QStringList{"Press"});
        scriptNormalCpu(Level::Normal, cpuSlotFor(RoundOutcome::CpuPoint, slot));
        accessible::press(board().youso[static_cast<size_t>(slot)]);
        EXPECT_EQ(playerShows(), slot);
        EXPECT_EQ(cpuShows(), cpuSlotFor(RoundOutcome::CpuPoint, slot));
        EXPECT_EQ(board().text1->text(), QString::number(slot));
        EXPECT_TRUE(isPending("hanT"));
        for (int hand = 0; hand < game::kPlayerSlots; ++hand)
            EXPECT_TRUE(board().youso[static_cast<size_t>(hand)]->isHidden());
        clock.advance(game::round::kHanMs);
        EXPECT_EQ(cpuScore(), 1);
        closeScreen();
    }
}

TEST_F(AccessibleScreens, StopButtonsStopTheirRoulettesAsAMousePressDoes)
{
    open(Level::Normal);
    reachScores(0, 1);  // the next round plays late
    clock.advance(3000);
    random.push(handValue(game::kCpuScissors));
    click(board().go);
    clock.advance(kCountInMs);
    // ↑Stop↓ is hidden in this mode: its press does nothing.
    accessible::press(board().teisi2);
    EXPECT_TRUE(isPending("atodasiT"));
    for (int step = 0; step < 4 && playerShows() != game::kPlayerRock; ++step)
        clock.advance(board().atodasiT->interval());
    ASSERT_EQ(playerShows(), game::kPlayerRock);
    accessible::press(board().teisi);
    EXPECT_FALSE(isPending("atodasiT"));
    EXPECT_TRUE(board().teisi->isHidden());
    EXPECT_EQ(tenText(game::kModeLabel), "");
    clock.advance(board().atodasiT->interval() * 3);
    EXPECT_EQ(playerShows(), game::kPlayerRock);
    clock.advance(game::round::kHanMs);
    EXPECT_EQ(playerScore(), 2);

    clock.advance(3000);
    click(board().go);
    clock.advance(kCountInMs);  // total 2: timing
    ASSERT_FALSE(board().teisi2->isHidden());
    accessible::press(board().teisi2);
    EXPECT_FALSE(isPending("atodasiT"));
    EXPECT_FALSE(isPending("taiT"));
    EXPECT_TRUE(isPending("hanT"));
    // Before either roulette stepped: Rock against Paper, the computer's point.
    clock.advance(game::round::kHanMs);
    EXPECT_EQ(cpuScore(), 1);
}

TEST_F(AccessibleScreens, TheHiddenStartButtonIgnoresThePressDuringARound)
{
    open(Level::Normal);
    click(board().go);
    clock.advance(kCountInMs + game::round::kGoureiT2Ms);
    scriptNormalCpu(Level::Normal, game::kCpuPaper);
    click(board().youso[game::kPlayerRock]);
    // While the round is judged the start button is hidden: a press must not blank the hands before the judge.
    accessible::press(board().go);
    EXPECT_EQ(playerShows(), game::kPlayerRock);
    clock.advance(game::round::kHanMs);
    EXPECT_EQ(cpuScore(), 1);
    EXPECT_FALSE(board().go->isHidden());
    // Shown again, it starts a round as a click does.
    accessible::press(board().go);
    EXPECT_TRUE(board().go->isHidden());
    EXPECT_TRUE(isPending("goT"));
}

TEST_F(AccessibleScreens, LabelsOfferTheirTextToReadersThatReadText)
{
    open(Level::Normal);
    for (platform::Label* label :
         {board().ten[game::kCpuName], board().ten[game::kPlayerName], board().ten[game::kVersus]}) {
        QAccessibleTextInterface* text = accessible::of(label)->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()), label->text());
        const QRect global(label->mapToGlobal(QPoint(0, 0)), label->size());
        for (int i = 0; i < text->characterCount(); ++i) {
            const QRect box = text->characterRect(i);
            // The box is the character's line, which may reach past a label that is lower than its font.
            EXPECT_TRUE(global.contains(box.center())) << label->text().toStdString() << " " << i;
            EXPECT_GT(box.width(), 0);
            EXPECT_EQ(text->offsetAtPoint(box.center()), i) << label->text().toStdString();
        }
    }
    // The computer's name wraps after its slash: its second line lies below its first.
    QAccessibleTextInterface* name = accessible::of(board().ten[game::kCpuName])->textInterface();
    EXPECT_GT(name->characterRect(name->characterCount() - 1).top(), name->characterRect(0).bottom());
}

}  // namespace
