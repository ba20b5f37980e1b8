// A homepage button opens the homepage at every moment of a match, in the count-in, the play of each mode,
// the judging, the cheer, the blinking result and the ending roll, and leaves the match exactly as it was.

#include "OpenerFixture.h"
#include "round/Board.h"
#include "round/LevelRules.h"
#include "round/RoundEngine.h"
#include "screens/GameScreen.h"
#include "screens/Levels.h"
#include "shell/Shell.h"

#include <QTest>

#include <sstream>

namespace {

using game::Level;
using game::PlayMode;

// With every random number 0 the computer always shows its Paper, which the player's Scissors beat.
constexpr int kCpuSlot = game::kCpuPaper;
// The hand winRound waits for or clicks in every mode; paired with kCpuSlot it makes each round
// end in a player point.
constexpr int kWinningSlot = game::kPlayerScissors;

// Each test moves a match forward step by step through world->clock and puts homepage clicks
// between the steps. clickHomepage compares the text of matchState() from just before and just
// after a click, so a timer, label, picture or button that moved shows up as a difference between
// two strings. m_clicks counts the clicks, and expectEveryClickOpenedTheHomepage() uses that count
// at the end to wait for the opener's records.
class HomepageDuringMatch : public OpenerFixture {
protected:
    game::round::Board& board() { return world->board(); }

    // Asks slotShown which of the youso slots the display carries; -1 stands for no answer, so the
    // result can be printed and compared like a slot number.
    int slotOf(const platform::PictureBox* display)
    {
        return game::round::slotShown(*display, board().youso, 0, game::kSlotCount).value_or(-1);
    }

    // Everything of the match that a player could see, hear or wait for.
    std::string matchState()
    {
        // A game screen must be open before this is called, as the screen and its board are used
        // straight away.
        game::screens::GameScreen& screen = *world->screen();
        game::round::Board& b = board();
        std::ostringstream out;
        // The next due time is part of the text, so a click that restarted a timer is noticed even
        // when the timer's state and interval stay the same. Here -1 means that nothing is due.
        out << "now " << world->clock.now() << " next " << world->clock.nextDue().value_or(-1) << "\npending";
        for (const std::string& name : world->clock.pendingNames()) out << ' ' << name;
        out << '\n';
        for (const platform::Timer* timer : screen.timers())
            out << timer->name() << (timer->enabled() ? " on " : " off ") << timer->interval() << '\n';
        // Null controls are skipped, so a board without some of them can be described too; the
        // same ones are absent before and after a click.
        const auto label = [&out](const char* name, const platform::Label* l) {
            if (l)
                out << name << " '" << l->text().toStdString() << "' " << !l->isHidden() << ' ' << l->colour() << " at "
                    << l->leftTwips() << ',' << l->topTwips() << '\n';
        };
        for (size_t i = 0; i < b.ten.size(); ++i) label(("ten" + std::to_string(i)).c_str(), b.ten[i]);
        for (size_t i = 0; i < b.endme.size(); ++i) label(("endme" + std::to_string(i)).c_str(), b.endme[i]);
        label("gourei0", b.gourei0);
        const auto picture = [&](const char* name, const platform::PictureBox* p) {
            if (p) out << name << " slot " << slotOf(p) << ' ' << !p->isHidden() << '\n';
        };
        picture("deme", b.deme);
        picture("deme2", b.deme2);
        picture("katip", b.katip);
        picture("watasi", b.watasi);
        for (size_t i = 0; i < b.youso.size(); ++i) picture(("youso" + std::to_string(i)).c_str(), b.youso[i]);
        const auto button = [&out](const char* name, const QWidget* w) {
            out << name << ' ' << !w->isHidden() << ' ' << w->isEnabled() << '\n';
        };
        button("go", b.go);
        button("teisi", b.teisi);
        button("teisi2", b.teisi2);
        button("Command2", b.command2);
        out << "Text1 '" << b.text1->text().toStdString() << "' Text2 '" << b.text2->text().toStdString() << "'\n"
            << "background " << b.window->background() << " title shown " << world->title().window().isVisible()
            << "\nsounds " << world->commands().size() << '\n';
        return out.str();
    }

    // Clicks the homepage button, once the opener of the last click has ended, and checks that the match
    // has not moved.
    void clickHomepage(const char* moment)
    {
        // Waiting comes first, because a click made while the opener for the same address runs
        // starts no second one, and m_clicks would then exceed the recorded calls.
        opener.waitUntilNoneRuns();
        const std::string before = matchState();
        GameWorld::click(board().command1);
        ++m_clicks;
        EXPECT_EQ(matchState(), before) << "at " << moment;
    }

    void press(QWidget* button)
    {
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }

    // Plays one round to a player point, clicking the homepage button at each of its moments.
    void winRound()
    {
        // Read before the round starts, since the points already scored choose its mode: at 0 to 2
        // the total is 2, and modeForTotal(2) picks the branch below.
        const int total =
            board().ten[game::kCpuScore]->text().toInt() + board().ten[game::kPlayerScore]->text().toInt();
        const game::round::LevelRules rules = game::screens::levelRow(world->screen()->level()).play.rules;
        GameWorld::click(board().go);
        clickHomepage("the start click");
        world->clock.advance(game::round::kGoMs);
        clickHomepage("the first call");
        world->clock.advance(game::round::kGoureiMs);
        clickHomepage("the second call");
        world->clock.advance(game::round::kGoureiTTMs);
        clickHomepage("the mode choice");
        switch (game::round::modeForTotal(total)) {
        case PlayMode::NormalMode:
            world->clock.advance(game::round::kGoureiT2Ms);
            clickHomepage("the hand buttons");
            GameWorld::click(board().youso[kWinningSlot]);
            break;
        case PlayMode::LatePlayMode:
            // Each pass moves the roulette by one interval of this level. The bound of four ends
            // the loop if the winning hand does not come, and the assertions after it then report
            // that.
            for (int step = 0; step < 4 && slotOf(board().deme) != kWinningSlot; ++step) {
                world->clock.advance(rules.atodasiLateMs);
                clickHomepage("the late-play roulette");
            }
            ASSERT_EQ(slotOf(board().deme2), kCpuSlot);
            ASSERT_EQ(slotOf(board().deme), kWinningSlot);
            press(board().teisi);
            break;
        case PlayMode::TimingMode:
            // Both roulettes turn here, so the loop looks for a moment when the two wanted hands
            // show together, in steps of 10 ms and for at most 30 seconds of the clock's time.
            for (int waited = 0; waited < 30000; waited += 10) {
                if (slotOf(board().deme) == kWinningSlot && slotOf(board().deme2) == kCpuSlot) break;
                world->clock.advance(10);
                // Each click starts a process and the next one waits for it to end, so only every
                // twentieth step clicks: at 0, 200, 400 and so on, 150 times at most.
                if (waited % 200 == 0) clickHomepage("the timing roulettes");
            }
            ASSERT_EQ(slotOf(board().deme), kWinningSlot);
            ASSERT_EQ(slotOf(board().deme2), kCpuSlot);
            press(board().teisi2);
            break;
        }
        // The hand is chosen but kHanMs has not yet passed, so this click falls between the choice
        // and the point.
        clickHomepage("the judging delay");
        world->clock.advance(game::round::kHanMs);
        clickHomepage("the judged point");
    }

    // Every click reached the opener, each with the homepage address in our working directory.
    void expectEveryClickOpenedTheHomepage()
    {
        const auto calls = opener.waitForCalls(static_cast<size_t>(m_clicks));
        for (const OpenerCall& call : calls) {
            EXPECT_EQ(call.arguments, std::vector<std::string>{shell::homepageUrl().toUtf8().toStdString()});
            EXPECT_EQ(call.workingDirectory, canonical(elsewhere));
        }
    }

    // Homepage clicks made so far in this test; it must grow with each click, as the final wait
    // for the opener's calls relies on it.
    int m_clicks = 0;
};

TEST_F(HomepageDuringMatch, ThroughAWonNormalMatchAndItsBlinkingResult)
{
    world->open(Level::Normal);
    for (int point = 1; point <= 5; ++point) {
        // An ASSERT inside winRound only leaves winRound; this wrapper also stops the test, which
        // would otherwise go on with a half-played round.
        ASSERT_NO_FATAL_FAILURE(winRound());
        ASSERT_EQ(board().ten[game::kPlayerScore]->text(), QString::number(point));
    }
    EXPECT_EQ(board().ten[game::kPlayerReach]->text(), QStringLiteral("私の勝ち"));
    // Two half intervals make one full one, so the clicks fall midway, at 0.5, 1.5, 2.5 and 3.5
    // intervals from here, and not on a change of the blinking text.
    for (int blink = 0; blink < 4; ++blink) {
        world->clock.advance(game::round::kSyouriMs / 2);
        clickHomepage("the blinking result");
        world->clock.advance(game::round::kSyouriMs / 2);
    }
    // The win still has its effect on the title after all the clicks: the next level can be
    // chosen.
    EXPECT_TRUE(world->title().command(Level::Strong).isEnabled());
    expectEveryClickOpenedTheHomepage();
}

TEST_F(HomepageDuringMatch, ThroughAWonStrongestMatchAndItsEndingRoll)
{
    world->open(Level::Strongest);
    for (int point = 1; point <= 5; ++point) {
        ASSERT_NO_FATAL_FAILURE(winRound());
        ASSERT_EQ(board().ten[game::kPlayerScore]->text(), QString::number(point));
    }
    ASSERT_TRUE(world->board().endingT->enabled());
    // 250 ticks with a click at every 25th make ten clicks spread over the roll.
    for (int tick = 1; tick <= 250; ++tick) {
        world->clock.advance(game::round::kEndingMs);
        if (tick % 25 == 0) clickHomepage("the ending roll");
    }
    // The roll went on: the first line has gone by and the second is on its way up.
    EXPECT_EQ(board().endme[0]->topTwips(), 9420);
    // Tops are measured downwards, so a value below 9420 means that this line stands higher than
    // the first one.
    EXPECT_LT(board().endme[1]->topTwips(), 9420);
    EXPECT_FALSE(board().watasi->isHidden());
    expectEveryClickOpenedTheHomepage();
}

}  // namespace
