// Closing a game screen at any moment of a round or after the match end leaves no timer of it pending and
// nothing of it happening later: only the title's blink goes on.

#include "RoundFixture.h"

#include <QApplication>

#include <functional>

namespace {

// Drives a game screen to one chosen moment of play after another on virtual time, closes it there
// and checks what survives. Each row of the table names a level, the steps that lead to the moment
// and a timer that must be running then; the shared loop opens the level, takes the steps, closes
// the screen and lets three virtual minutes pass. A second test closes a round halfway and checks
// that the next screen carries over none of its changed state.
class MatchClose : public RoundFixture {
protected:
    // Counts hidden windows too, since topLevelWidgets() lists them, so a screen that was only
    // hidden and not destroyed still shows up.
    int gameWindows()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<platform::Window*>(w) && w != &title().window()) ++n;
        return n;
    }
};

struct Moment {
    const char* name;
    Level level;
    // Without this check a row whose times no longer fit the round would pass while closing an
    // idle screen.
    const char* pendingBefore;  // a timer of the round that is running at that moment
    std::function<void()> reach;
};

TEST_F(MatchClose, ClosingAtAnyMomentLeavesNothingToFire)
{
    // Looks up board() at each call, because every row plays on a newly opened screen.
    auto go = [this] { click(board().go); };
    const Moment moments[] = {
        {"start click", Level::Normal, "goT", [&] { go(); }},
        {"first call", Level::Strong, "goureiT",
         [&] {
             go();
             clock.advance(600);
         }},
        {"second call", Level::Strongest, "goureiTT",
         [&] {
             go();
             clock.advance(1300);
         }},
        {"hand buttons due", Level::Normal, "goureiT2",
         [&] {
             go();
             clock.advance(2000);
         }},
        {"waiting for the pick", Level::Normal, "roopT",
         [&] {
             go();
             clock.advance(5000);
         }},
        {"judging", Level::Normal, "hanT",
         [&] {
             go();
             clock.advance(2400);
             click(board().youso[game::kPlayerRock]);
             // Short enough that the verdict is still due and hanT is pending.
             clock.advance(500);
         }},
        {"late-play spinning", Level::Strong, "atodasiT",
         [&] {
             // The mode follows the total of the scores: 1 to 0 makes 1, so the next round is late
             // play.
             playRound(RoundOutcome::CpuPoint);
             go();
             clock.advance(2500);
         }},
        {"early stop let pass", Level::Normal, "atodasiT",
         [&] {
             playRound(RoundOutcome::CpuPoint);
             go();
             clock.advance(1950);
             press(board().teisi);
         }},
        {"timing spinning", Level::Strongest, "taiT",
         [&] {
             // 1 + 1 = 2 selects the timing mode.
             reachScores(1, 1);
             go();
             clock.advance(3000);
         }},
        {"tie replay", Level::Normal, "goT", [&] { playRound(RoundOutcome::Tie); }},
        {"cheer", Level::Normal, "katiT", [&] { playRound(RoundOutcome::PlayerPoint); }},
        {"cheer under a new count-in", Level::Strong, "katiT",
         [&] {
             playRound(RoundOutcome::PlayerPoint);
             go();
             // The cheer of the finished round overlaps the new count-in here, so closing has to
             // stop timers of both.
             clock.advance(700);
         }},
        {"computer's result blinking", Level::Normal, "syouri",
         [&] {
             reachScores(5, 0);
             // The blink flips every 500 ms, so after flips at 500, 1000 and 1500 the result is in
             // a hidden phase.
             clock.advance(1750);
         }},
        {"player's result blinking", Level::Strong, "syouri2",
         [&] {
             reachScores(0, 5);
             clock.advance(250);
         }},
        {"ending roll", Level::Strongest, "endingT",
         [&] {
             reachScores(3, 5);
             clock.advance(4000);
         }},
    };
    bool byButton = false;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        open(m.level);
        m.reach();
        ASSERT_TRUE(isPending(m.pendingBefore));
        // Drops what the round sent, so that the comparison below sees the closing commands alone.
        takeCommands();
        // Alternate the close button and the window's close box.
        if (byButton)
            click(board().command2);
        else
            screen()->window().close();
        // Each row tries one way of closing; inserting a row swaps the way for all rows after it.
        byButton = !byButton;
        QCoreApplication::processEvents();
        EXPECT_EQ(screen(), nullptr);
        EXPECT_EQ(gameWindows(), 0);
        EXPECT_TRUE(title().window().isVisible());
        EXPECT_EQ(pending(), std::vector<std::string>{"Timer1"});
        // Only the screen's own closing commands, then silence.
        const std::string music(game::screens::levelRow(m.level).play.music);
        std::vector<std::string> closing{close(music)};
        // Expected at every moment on this level, even when the ending never began.
        if (m.level == Level::Strongest) closing.push_back(close(sound::kEndingMusic));
        EXPECT_EQ(commands(), closing);
        takeCommands();
        clock.advance(180000);
        EXPECT_TRUE(commands().empty());
        EXPECT_EQ(pending(), std::vector<std::string>{"Timer1"});
    }
}

TEST_F(MatchClose, ReopenedScreenStartsInItsDesignStateAfterAnInterruptedRound)
{
    open(Level::Normal);
    reachScores(1, 1);
    click(board().go);
    clock.advance(kCountInMs + 100);
    // Proves that the timing mode really changed the interval; otherwise finding 250 after
    // reopening would show nothing.
    ASSERT_EQ(board().atodasiT->interval(), 600);
    closeScreen();
    open(Level::Normal);
    EXPECT_EQ(board().atodasiT->interval(), 250);
    EXPECT_TRUE(board().teisi2->isHidden());
    EXPECT_TRUE(board().gourei0->isHidden());
    EXPECT_EQ(board().gourei0->text(), "じゃん");
    EXPECT_EQ(board().text2->text(), "0");
    EXPECT_EQ(tenText(game::kModeLabel), "");
    EXPECT_TRUE(playerBlank());
    EXPECT_TRUE(cpuBlank());
    // Only the music loop of the fresh screen runs.
    EXPECT_EQ(pending(), (std::vector<std::string>{"Timer1", "roopT"}));
}

}  // namespace
