// Opening and closing game screens: at most one exists, the title is shown exactly when none does, a
// closed screen leaves nothing running, and only the title's close ends the program.

#include "GameFixture.h"

#include "round/LevelRules.h"
#include "screens/Levels.h"
#include "sound/Sound.h"

using game::Level;

using ScreenSwitching = GameFixture;

struct ScreenWindow {
    Level level;
    const char* caption;
    QSize size;
    QColor background;
};

class ScreenSwitchingPerLevel : public GameFixture, public ::testing::WithParamInterface<ScreenWindow> {};

TEST_P(ScreenSwitchingPerLevel, OpeningHidesTheTitleAndClosingShowsItAgainInPlace)
{
    const ScreenWindow s = GetParam();
    const QPoint titleAt = title().window().pos();
    game::screens::GameScreen& g = open(s.level);
    EXPECT_FALSE(title().window().isVisible());
    EXPECT_TRUE(g.window().isVisible());
    EXPECT_EQ(g.window().windowTitle(), s.caption);
    EXPECT_EQ(g.window().size(), s.size);
    EXPECT_EQ(g.window().palette().color(QPalette::Window), s.background);
    EXPECT_FALSE(g.window().windowFlags() & Qt::WindowMaximizeButtonHint);

    click(g.board().command2);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_TRUE(title().window().isVisible());
    EXPECT_EQ(title().window().pos(), titleAt);
    EXPECT_EQ(clock.pendingNames(), (std::vector<std::string>{"Timer1"}));
    EXPECT_EQ(exits, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, ScreenSwitchingPerLevel,
                         ::testing::Values(ScreenWindow{Level::Normal, "tamaroku", {834, 622}, {192, 255, 192}},
                                           ScreenWindow{Level::Strong, "tamaroku2", {827, 634}, {255, 255, 192}},
                                           ScreenWindow{Level::Strongest, "tamaroku3", {823, 628}, {255, 192, 255}}));

TEST_F(ScreenSwitching, CloseBoxActsLikeTheCloseButton)
{
    open(Level::Normal);
    takeCommands();
    const auto viaButton = [&] {
        click(board().command2);
        return takeCommands();
    }();
    open(Level::Normal);
    takeCommands();
    screen()->window().close();
    EXPECT_EQ(takeCommands(), viaButton);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_TRUE(title().window().isVisible());
}

TEST_F(ScreenSwitching, ClosingInTheMiddleOfAnythingLeavesOnlyTheTitleRunning)
{
    for (Level level : {Level::Normal, Level::Strong, Level::Strongest}) {
        game::screens::GameScreen& g = open(level);
        // Switch every timer of the screen on, as play would at one moment or another.
        for (platform::Timer* t : g.timers()) t->setEnabled(true);
        clock.advance(15);
        closeScreen();
        EXPECT_EQ(clock.pendingNames(), (std::vector<std::string>{"Timer1"}));
        takeCommands();
        clock.advance(120000);
        // Only the blink ran; no step of the closed screen sent anything.
        EXPECT_TRUE(commands().empty());
    }
}

// The program opens its sound output then: the hook must come after the title is on screen, once.
TEST(ProgramStart, TitleShownRunsOnceAfterTheTitlesFirstPaint)
{
    platform::VirtualClock clock;
    platform::ScriptedRandom random;
    game::round::LevelCounters counters{};
    game::screens::Navigation navigation(clock, random, counters);
    int shown = 0;
    navigation.setOnTitleShown([&] { ++shown; });
    navigation.start();
    EXPECT_EQ(shown, 0);                // not before the title has been drawn
    QCoreApplication::processEvents();  // the title is exposed and painted; the hook is queued behind
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
    navigation.title().window().repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
}

TEST_F(ScreenSwitching, OnlyTheTitlesCloseEndsTheProgram)
{
    open(Level::Normal);
    closeScreen();
    EXPECT_EQ(exits, 0);
    title().window().close();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(commands().back(), sound::closeCommand(sound::kOpeningMusic));
}

TEST_F(ScreenSwitching, EveryOpeningBuildsTheScreenAfresh)
{
    game::screens::GameScreen& first = open(Level::Strongest);
    first.board().ten[game::kPlayerScore]->setText("5");
    first.board().window->setBackground(0);
    first.board().atodasiT->setInterval(game::screens::levelRow(Level::Strongest).play.rules.atodasiTimingMs);
    first.board().endme[0]->setTopTwips(100);
    closeScreen();
    game::screens::GameScreen& again = open(Level::Strongest);
    EXPECT_EQ(again.board().ten[game::kPlayerScore]->text(), "0");
    EXPECT_EQ(again.board().window->background(), 0xFFC0FFu);
    EXPECT_EQ(again.board().atodasiT->interval(), game::screens::levelRow(Level::Strongest).play.rules.atodasiLateMs);
    EXPECT_EQ(again.board().endme[0]->topTwips(), 9420);
}
