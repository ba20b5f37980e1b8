// A round as a screen reader's user plays it, keys only: what each step announces, in order, where the focus
// is after it, the cue of each roulette step; and that none of it happens without assistive technology.

#include "AccessibleTree.h"
#include "RoundFixture.h"

#include "game/Texts.h"
#include "testing/RecordingAnnouncer.h"

#include <QApplication>

#include <map>
#include <ostream>
#include <set>

// Failures show the texts themselves.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using accessible::EventLog;
using Said = std::vector<QString>;
using Commands = std::vector<std::string>;

class ReaderRounds : public RoundFixture {
protected:
    // The keys a player presses on the focused element, as the window system delivers them.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "no element has the focus";
        QTest::keyClick(focused, k, modifiers);
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // Opens a level as the active window, as it is for a player, so that the focus is the window system's.
    void openActive(Level level)
    {
        open(level);
        screen()->window().activateWindow();
        QCoreApplication::processEvents();
        ASSERT_TRUE(screen()->window().isActiveWindow());
    }
    QWidget* hand(int slot) { return board().youso.at(static_cast<size_t>(slot)); }
    // Neither of the buttons that leave the round.
    void expectFocusInTheRound()
    {
        EXPECT_NE(focused(), board().command1);
        EXPECT_NE(focused(), board().command2);
    }
    // The cue commands sent since the last take, leaving the rest.
    Commands cues()
    {
        Commands out;
        for (const std::string& c : takeCommands())
            if (c.find("cue_") != std::string::npos) out.push_back(c);
        return out;
    }
    static Commands cue(std::string_view file) { return {close(file), play(file)}; }
    static Commands joined(std::initializer_list<Commands> parts)
    {
        Commands all;
        for (const Commands& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }

    // Started from the keyboard: Return on the start button, which has the focus.
    void startByKey()
    {
        board().go->setFocus();
        ASSERT_EQ(focused(), board().go);
        key(Qt::Key_Return);
    }

    platform::RecordingAnnouncer announcer;
};

TEST_F(ReaderRounds, NormalRoundIsHeardStepByStepAndPlayedWithKeys)
{
    openActive(Level::Normal);
    EventLog log;
    ASSERT_TRUE(log.active());
    startByKey();
    EXPECT_TRUE(board().go->isHidden());
    EXPECT_EQ(focused(), nullptr) << "the hidden start button hands the focus to nothing";
    EXPECT_EQ(announcer.take(), Said{});
    clock.advance(game::round::kGoMs);
    EXPECT_EQ(announcer.take(), Said{"じゃん"});
    clock.advance(game::round::kGoureiMs);
    EXPECT_EQ(announcer.take(), Said{"け ん"});
    clock.advance(game::round::kGoureiTTMs);
    EXPECT_EQ(announcer.take(), Said{"ノーマルモード"});
    EXPECT_EQ(focused(), nullptr);
    clock.advance(game::round::kGoureiT2Ms);
    EXPECT_EQ(focused(), hand(game::kPlayerRock)) << "the hands show with the focus on グー";
    EXPECT_EQ(announcer.take(), Said{});

    // Tab, Shift+Tab and the arrows go round the three hands and never leave them.
    const std::pair<std::pair<Qt::Key, Qt::KeyboardModifiers>, int> moves[] = {
        {{Qt::Key_Tab, Qt::NoModifier}, game::kPlayerScissors},  {{Qt::Key_Right, Qt::NoModifier}, game::kPlayerPaper},
        {{Qt::Key_Tab, Qt::NoModifier}, game::kPlayerRock},      {{Qt::Key_Tab, Qt::ShiftModifier}, game::kPlayerPaper},
        {{Qt::Key_Left, Qt::NoModifier}, game::kPlayerScissors}, {{Qt::Key_Up, Qt::NoModifier}, game::kPlayerRock},
        {{Qt::Key_Down, Qt::NoModifier}, game::kPlayerScissors}, {{Qt::Key_Backtab, Qt::NoModifier}, game::kPlayerRock},
    };
    for (const auto& [move, to] : moves) {
        key(move.first, move.second);
        EXPECT_EQ(focused(), hand(to)) << "key " << move.first;
    }
    EXPECT_TRUE(playerBlank()) << "moving picks nothing";

    // Space picks the focused hand as a click does.
    key(Qt::Key_Right);
    scriptNormalCpu(Level::Normal, game::kCpuPaper);
    key(Qt::Key_Space);
    EXPECT_EQ(playerShows(), game::kPlayerScissors);
    EXPECT_EQ(cpuShows(), game::kCpuPaper);
    EXPECT_TRUE(isPending("hanT"));
    EXPECT_EQ(announcer.take(), Said{"ＣＰＵ パー、わたし チョキ"});
    expectFocusInTheRound();
    clock.advance(game::round::kHanMs);
    EXPECT_EQ(announcer.take(), Said{"ＣＰＵ 0 対 1 わたし"});
    EXPECT_FALSE(board().go->isHidden());
    EXPECT_EQ(focused(), nullptr) << "not while the cheer plays";
    clock.advance(rules().katiMs);
    EXPECT_EQ(focused(), board().go) << "the start button, once the cheer is over";
    EXPECT_EQ(announcer.said().size(), 0u);
    EXPECT_EQ(cues(), Commands{}) << "no roulette, no cue";
}

TEST_F(ReaderRounds, LatePlayRoundSaysTheComputersHandAndCuesEachStepInTheMiddle)
{
    openActive(Level::Normal);
    reachScores(0, 1);
    clock.advance(3000);
    EventLog log;
    takeCommands();
    random.push(handValue(game::kCpuPaper));
    startByKey();
    clock.advance(kCountInMs);
    EXPECT_EQ(announcer.take(), (Said{"じゃん", "け ん", "あとだしモード、ＣＰＵ パー"}));
    EXPECT_EQ(focused(), board().teisi) << "Stop shows with the focus";
    EXPECT_EQ(cues(), Commands{}) << "blank until the first step";
    // Each step's cue is the hand it shows, from the middle: グー, チョキ.
    clock.advance(board().atodasiT->interval());
    EXPECT_EQ(cues(), cue(sound::kCueRock));
    clock.advance(board().atodasiT->interval());
    EXPECT_EQ(cues(), cue(sound::kCueScissors));
    ASSERT_EQ(playerShows(), game::kPlayerScissors);
    EXPECT_EQ(announcer.take(), Said{}) << "the steps are heard as cues, not words";

    // Enter stops it as a mouse press does, on the hand that beats the computer's.
    key(Qt::Key_Enter);
    EXPECT_FALSE(isPending("atodasiT"));
    EXPECT_TRUE(board().teisi->isHidden());
    EXPECT_EQ(announcer.take(), Said{"ＣＰＵ パー、わたし チョキ"});
    expectFocusInTheRound();
    clock.advance(board().atodasiT->interval() * 2);
    EXPECT_EQ(cues(), Commands{}) << "a stopped roulette is silent";
    clock.advance(game::round::kHanMs);
    EXPECT_EQ(announcer.take(), Said{"ＣＰＵ 0 対 2 わたし"});
    EXPECT_EQ(playerScore(), 2);
}

TEST_F(ReaderRounds, TimingRoundCuesTheComputerLeftAndThePlayerRightAndTheLaughEndsOnTheStartButton)
{
    openActive(Level::Normal);
    reachScores(0, 2);  // the next round plays to the timing
    clock.advance(3000);
    EventLog log;
    takeCommands();
    startByKey();
    clock.advance(kCountInMs);
    EXPECT_EQ(announcer.take(), (Said{"じゃん", "け ん", "タイミングモード"}));
    EXPECT_EQ(focused(), board().teisi2);
    // On Normal the player's roulette steps at 600 ms, the computer's at 900 ms.
    const int player = rules().atodasiTimingMs, cpu = rules().taiMs;
    ASSERT_EQ(player, 600);
    ASSERT_EQ(cpu, 900);
    const int before = rouletteCounters(Level::Normal).atodasiCount;
    clock.advance(player);
    clock.advance(cpu - player);
    clock.advance(2 * player - cpu);
    const game::Hand second = game::playerHandOfSlot((before + 1) % 3);
    const std::string_view rightCues[] = {sound::kCueRockRight, sound::kCueScissorsRight, sound::kCuePaperRight};
    const std::string_view leftCues[] = {sound::kCueRockLeft, sound::kCueScissorsLeft, sound::kCuePaperLeft};
    const game::Hand first = game::playerHandOfSlot(before % 3);
    const game::Hand cpuFirst = game::cpuHandOfSlot(game::kCpuFirstSlot + rouletteCounters(Level::Normal).taiCount - 1);
    EXPECT_EQ(cues(), joined({cue(rightCues[static_cast<int>(first)]), cue(leftCues[static_cast<int>(cpuFirst)]),
                              cue(rightCues[static_cast<int>(second)])}));

    // The space bar stops both, once they show the computer's point.
    for (int waited = 0; waited < 30000 && outcomeOf(playerShows(), cpuShows()) != RoundOutcome::CpuPoint; waited += 50)
        clock.advance(50);
    ASSERT_EQ(outcomeOf(playerShows(), cpuShows()), RoundOutcome::CpuPoint);
    key(Qt::Key_Space);
    EXPECT_FALSE(isPending("atodasiT"));
    EXPECT_FALSE(isPending("taiT"));
    const Said hands{game::texts::handsSaid(game::cpuHandOfSlot(cpuShows()), game::playerHandOfSlot(playerShows()))};
    EXPECT_EQ(announcer.take(), hands);
    expectFocusInTheRound();
    clock.advance(game::round::kHanMs);
    EXPECT_EQ(announcer.take(), Said{"ＣＰＵ 1 対 2 わたし"});
    EXPECT_EQ(focused(), nullptr) << "not while the laugh plays";
    clock.advance(game::round::kWaraiMs - 1);
    EXPECT_EQ(focused(), nullptr);
    clock.advance(1);
    EXPECT_EQ(focused(), board().go) << "the start button, once the laugh is over";
    EXPECT_FALSE(isPending("waraiT"));
}

TEST_F(ReaderRounds, ATieReplaysWithItsOwnChantAndTheFocusGoesBackToTheHands)
{
    openActive(Level::Normal);
    EventLog log;
    startByKey();
    clock.advance(kCountInMs + game::round::kGoureiT2Ms);
    announcer.take();
    scriptNormalCpu(Level::Normal, game::kCpuRock);
    key(Qt::Key_Return);  // グー against グー
    EXPECT_EQ(announcer.take(), Said{"ＣＰＵ グー、わたし グー"});
    clock.advance(game::round::kHanMs);
    EXPECT_EQ(announcer.take(), Said{}) << "a tie scores nothing: its replay is heard in its chant";
    expectFocusInTheRound();
    clock.advance(game::round::kGoMs);
    EXPECT_EQ(announcer.take(), Said{"あ い"});
    clock.advance(game::round::kGoureiMs);
    EXPECT_EQ(announcer.take(), Said{"こ で"});
    clock.advance(game::round::kGoureiTTMs);
    EXPECT_EQ(announcer.take(), Said{"ノーマルモード"});
    clock.advance(game::round::kGoureiT2Ms);
    EXPECT_EQ(focused(), hand(game::kPlayerRock)) << "the replay needs the hands";
}

TEST_F(ReaderRounds, ReachAndResultAreSaidWithTheirPointAndTheResultOnceAndAssertive)
{
    openActive(Level::Normal);
    reachScores(3, 3);
    clock.advance(3000);
    EventLog log;
    playRound(RoundOutcome::PlayerPoint);
    EXPECT_EQ(announcer.said().back().text, "ＣＰＵ 3 対 4 わたし、わたし リーチ");
    clock.advance(3000);
    playRound(RoundOutcome::CpuPoint);
    EXPECT_EQ(announcer.said().back().text, "ＣＰＵ 4 対 4 わたし、ＣＰＵ リーチ");
    clock.advance(3000);
    announcer.take();
    playRound(RoundOutcome::PlayerPoint);
    ASSERT_FALSE(announcer.said().empty());
    const platform::RecordingAnnouncer::Said result{"ＣＰＵ 4 対 5 わたし、私の勝ち", platform::Urgency::Assertive};
    EXPECT_EQ(announcer.said().back(), result);
    const std::size_t count = announcer.said().size();
    for (int tick = 0; tick < 20; ++tick) clock.advance(game::round::kSyouriMs);
    EXPECT_EQ(announcer.said().size(), count) << "the blink says nothing more";
    for (const auto& said : announcer.said())
        if (said.text != result.text) {
            EXPECT_EQ(said.urgency, platform::Urgency::Polite) << said.text.toStdString();
        }
    EXPECT_TRUE(board().go->isHidden());
}

TEST_F(ReaderRounds, WithoutAssistiveTechnologyNothingIsSaidNoFocusMovesAndNoCueSounds)
{
    openActive(Level::Normal);
    ASSERT_FALSE(platform::assistiveTechnologyActive());
    reachScores(0, 1);
    clock.advance(3000);
    takeCommands();
    random.push(handValue(game::kCpuPaper));
    board().go->setFocus();
    key(Qt::Key_Return);
    // As designed, the hidden start button hands the focus on in the tab order.
    EXPECT_EQ(focused(), board().command1);
    clock.advance(kCountInMs);
    EXPECT_EQ(focused(), board().command1) << "Stop takes no focus of itself";
    for (int step = 0; step < 3; ++step) clock.advance(board().atodasiT->interval());
    board().teisi->setFocus();
    key(Qt::Key_Space);
    key(Qt::Key_Return);
    EXPECT_TRUE(isPending("atodasiT")) << "the keyboard never stops a roulette";
    EXPECT_EQ(cues(), Commands{});
    stopLateOn(game::kPlayerScissors);
    QWidget* before = focused();
    clock.advance(game::round::kHanMs + rules().katiMs + game::round::kWaraiMs);
    EXPECT_EQ(focused(), before) << "the round's end moves no focus";
    EXPECT_FALSE(isPending("waraiT"));

    // The hands take neither the focus nor a key.
    clock.advance(3000);
    reachScores(0, 3);  // total 3: normal
    clock.advance(3000);
    click(board().go);
    clock.advance(kCountInMs + game::round::kGoureiT2Ms);
    for (int slot = 0; slot < game::kPlayerSlots; ++slot) EXPECT_EQ(hand(slot)->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(focused(), hand(game::kPlayerRock));
    QTest::keyClick(hand(game::kPlayerRock), Qt::Key_Return);
    QTest::keyClick(hand(game::kPlayerRock), Qt::Key_Space);
    EXPECT_TRUE(playerBlank());
    EXPECT_FALSE(isPending("hanT"));
    EXPECT_EQ(announcer.said().size(), 0u);
    EXPECT_EQ(cues(), Commands{});
}

// A reader started or ended while the game runs: the round goes by what the bus says at each step, with
// Qt's bridge on all along (as Qt 6.8 keeps it wherever the bus runs).
TEST_F(ReaderRounds, TheRoundFollowsTheReaderAsItComesAndGoes)
{
    openActive(Level::Normal);
    EventLog log;
    log.reader().set({});
    ASSERT_FALSE(platform::assistiveTechnologyActive());
    scriptNormalCpu(Level::Normal, game::kCpuPaper);
    board().go->setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(focused(), board().command1) << "as designed, the focus falls on in the tab order";
    clock.advance(kCountInMs + game::round::kGoureiT2Ms);
    EXPECT_NE(focused(), hand(game::kPlayerRock));
    QTest::keyClick(hand(game::kPlayerRock), Qt::Key_Return);
    EXPECT_TRUE(playerBlank()) << "the bridge alone lets no key pick a hand";
    EXPECT_EQ(announcer.said().size(), 0u);

    // Orca starts: the next key on a hand picks it, and the hands are said.
    log.reader().set({.screenReaderEnabled = true, .isEnabled = true});
    QTest::keyClick(hand(game::kPlayerRock), Qt::Key_Return);
    EXPECT_EQ(playerShows(), game::kPlayerRock);
    EXPECT_EQ(announcer.take(), Said{"ＣＰＵ パー、わたし グー"});

    // Orca ends: the outcome is not said, and the start button does not take the focus back.
    log.reader().set({});
    QWidget* before = focused();
    clock.advance(game::round::kHanMs + rules().katiMs + game::round::kWaraiMs + 3000);
    EXPECT_EQ(announcer.said().size(), 0u);
    EXPECT_EQ(focused(), before);
    EXPECT_FALSE(board().go->isHidden());
}

}  // namespace

namespace {

// A reader meets an element that shows during play afresh: a new interface, the old reported gone and the
// new come before it shows, so no state read while it was hidden stays with it.
TEST_F(ReaderRounds, ElementsThatShowInPlayAreMetAfreshAndOnlyWithAReader)
{
    openActive(Level::Normal);
    auto idOf = [](QWidget* w) { return QAccessible::uniqueId(accessible::of(w)); };
    const std::vector<QWidget*> shown{hand(0),
                                      hand(1),
                                      hand(2),
                                      board().teisi,
                                      board().teisi2,
                                      board().ten[game::kCpuReach],
                                      board().ten[game::kPlayerReach]};
    std::map<QWidget*, QAccessible::Id> before;
    for (QWidget* w : shown) before[w] = idOf(w);

    // Without a reader nothing is renewed.
    click(board().go);
    clock.advance(kCountInMs + game::round::kGoureiT2Ms);
    for (int slot = 0; slot < game::kPlayerSlots; ++slot) EXPECT_EQ(idOf(hand(slot)), before[hand(slot)]);
    scriptNormalCpu(Level::Normal, game::kCpuPaper);
    click(hand(game::kPlayerScissors));
    clock.advance(game::round::kHanMs + 3000);

    EventLog log;
    reachScores(4, 4);  // late play, timing, normal rounds: every element of the list shows at least once
    std::set<QAccessible::Id> ids;
    for (QWidget* w : shown) {
        EXPECT_NE(idOf(w), before[w]) << w->metaObject()->className();
        EXPECT_TRUE(ids.insert(idOf(w)).second) << "no two elements share an id";
        // The window reads the element by its new interface.
        QAccessibleInterface* window = accessible::of(&screen()->window());
        EXPECT_EQ(QAccessible::uniqueId(window->child(window->indexOfChild(accessible::of(w)))), idOf(w));
        // Gone, come, then shown: in that order for its last showing.
        int gone = -1, come = -1, show = -1;
        for (int i = 0; i < static_cast<int>(log.entries().size()); ++i) {
            const EventLog::Entry& e = log.entries()[static_cast<size_t>(i)];
            if (e.object != w) continue;
            if (e.type == QAccessible::ObjectDestroyed) gone = i;
            if (e.type == QAccessible::ObjectCreated) come = i;
            if (e.type == QAccessible::ObjectShow) show = i;
        }
        EXPECT_LT(gone, come);
        EXPECT_LT(come, show);
        EXPECT_GE(gone, 0);
    }
    // Still the same element to the reader: its name, its role, its description.
    EXPECT_EQ(accessible::of(board().ten[game::kPlayerReach])->text(QAccessible::Name), "リーチ");
    EXPECT_EQ(accessible::of(board().ten[game::kPlayerReach])->text(QAccessible::Description), "わたし");
    EXPECT_EQ(accessible::of(hand(0))->role(), QAccessible::Graphic);
}

}  // namespace
