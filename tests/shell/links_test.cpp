// The title's readme link opens the readme beside the program in the Windows folder, the game screens'
// homepage buttons open the homepage in our folder, at every click, and nothing else opens anything.

#include "OpenerFixture.h"
#include "shell/Shell.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QElapsedTimer>

#include <set>

namespace {

using game::Level;

// Worked out apart from fMyPath: the folder of the running program file.
QString readmeBesideProgram()
{
    // Sections 0 to -2 are all but the last, so /a/b/program becomes /a/b. The link in /proc is
    // resolved first, which makes the result independent of the working directory.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2) +
           QStringLiteral("/お読みください.txt");
}

// Adds an existing Windows folder to the fixture but leaves windir unset, so each test decides
// whether the folder is in effect. The tests click links through world and then read from the
// opener's records what was started, with which argument and in which folder.
class ScreenLinks : public OpenerFixture {
protected:
    void SetUp() override
    {
        // The base comes first, as it checks the temporary folder in which the Windows folder is
        // then made.
        OpenerFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(windows));
    }

    // A click once the opener of an earlier one has ended: while it runs, a click opens nothing more.
    void clickReadme()
    {
        opener.waitUntilNoneRuns();
        GameWorld::click(world->title().label1(game::screens::kReadmeLink));
    }

    // The name has a space and non-ASCII letters, so a path that was split or wrongly encoded on
    // its way to the opener would not match. tempPath() can be used here because the base class,
    // with m_temp, is built before this member.
    const QString windows = tempPath(QStringLiteral("Windows フォルダ"));
};

TEST_F(ScreenLinks, ReadmeLinkOpensTheDocumentBesideTheProgramAtEveryClick)
{
    clickReadme();
    // The number given to waitForCalls is the total since the test began, not the number of new
    // calls; that is why it is 3 further down, after two more openings.
    auto calls = opener.waitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    const std::string readme = readmeBesideProgram().toStdString();
    EXPECT_EQ(calls[0].arguments, std::vector<std::string>{readme});
    // With no Windows folder set the opener stays in our working directory, not the program's folder.
    EXPECT_EQ(calls[0].workingDirectory, canonical(elsewhere));
    // Opening the readme also leaves its path in text1, which the test of the other labels uses as
    // a sign that nothing was opened.
    EXPECT_EQ(world->title().text1().text().toStdString(), readme);
    EXPECT_TRUE(QFileInfo(readmeBesideProgram()).isFile()) << "the build places the readme beside the program";

    clickReadme();
    opener.waitUntilNoneRuns();
    // Calls the handler directly, without a mouse event, and so must wait for the previous opener
    // itself, as clickReadme does for its own clicks.
    world->title().onLabel1Click(game::screens::kReadmeLink);
    calls = opener.waitForCalls(3);
    ASSERT_EQ(calls.size(), 3u);
    for (const OpenerCall& call : calls) EXPECT_EQ(call.arguments, std::vector<std::string>{readme});
    EXPECT_TRUE(world->title().window().isVisible());
    EXPECT_EQ(world->screen(), nullptr);
}

TEST_F(ScreenLinks, ReadmeOpensInTheWindowsFolderWhenOneIsSet)
{
    env.set("windir", QFile::encodeName(windows));
    clickReadme();
    const auto calls = opener.waitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].workingDirectory, canonical(windows));
    EXPECT_EQ(calls[0].arguments, std::vector<std::string>{readmeBesideProgram().toStdString()});
    // The opener of the click must have ended, or the request for the same file below would start
    // none.
    opener.waitUntilNoneRuns();
    EXPECT_TRUE(shell::ShellEx(readmeBesideProgram()));
}

TEST_F(ScreenLinks, AWindowsFolderThatDoesNotExistOpensNothing)
{
    // This folder is never created, so the opener cannot be started in it.
    env.set("windir", QFile::encodeName(tempPath(QStringLiteral("no such folder"))));
    EXPECT_FALSE(shell::ShellEx(readmeBesideProgram()));
    // Taken before the click, so the comparison below shows that a refused opening adds no
    // command.
    const auto commandsBefore = world->commands().size();
    clickReadme();
    EXPECT_TRUE(world->title().window().isVisible());
    EXPECT_EQ(world->commands().size(), commandsBefore);

    // The same click works once the variable is gone. A total of exactly 1 also shows that neither
    // of the two refused requests started an opener late.
    env.unset("windir");
    clickReadme();
    EXPECT_EQ(opener.waitForCalls(1).size(), 1u);
}

TEST_F(ScreenLinks, TheTitleAndTheRulesOpenNothing)
{
    GameWorld::click(world->title().label1(game::screens::kTitleName));
    GameWorld::click(world->title().label1(game::screens::kTitleRules));
    for (int index : {0, 1, 2, 3, 4}) world->title().onLabel1Click(index);
    // Still the initial text; a readme click would have put the path here.
    EXPECT_EQ(world->title().text1().text(), QStringLiteral("Text1"));
    EXPECT_TRUE(opener.calls().empty());

    // The readme link, clicked after them, is the one start the opener sees.
    clickReadme();
    // An opener needs time to write its record, so an empty list right after the clicks could just
    // be early. Waiting for a real call and finding it alone rules out a late one from the other
    // labels.
    const auto calls = opener.waitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, std::vector<std::string>{readmeBesideProgram().toStdString()});
}

TEST_F(ScreenLinks, AScreenReaderOpensTheReadmeByTheLinksPressAndNothingByTheOtherTexts)
{
    // Gives null both when the element has no accessible interface and when that interface offers
    // no actions, so one assertion covers the two cases.
    auto actionsOf = [](QObject* element) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(element);
        return iface && iface->actionInterface() ? iface->actionInterface() : nullptr;
    };
    for (int index : {game::screens::kTitleName, game::screens::kTitleRules}) {
        QAccessibleActionInterface* actions = actionsOf(world->title().label1(index));
        ASSERT_NE(actions, nullptr);
        EXPECT_TRUE(actions->actionNames().isEmpty());
    }
    QAccessibleActionInterface* link = actionsOf(world->title().label1(game::screens::kReadmeLink));
    ASSERT_NE(link, nullptr);
    // The list must hold the press action and no other, which is also what makes the doAction call
    // below meaningful.
    ASSERT_EQ(link->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    link->doAction(QAccessibleActionInterface::pressAction());
    const auto calls = opener.waitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, std::vector<std::string>{readmeBesideProgram().toStdString()});
}

TEST_F(ScreenLinks, HomepageButtonsOpenTheAddressInOurFolderAtEveryClick)
{
    // Non-ASCII letters, quotes, an ampersand, a semicolon, a command substitution and a space:
    // the address must arrive as one argument with its UTF-8 bytes unchanged.
    const QString address = QStringLiteral("https://tamaroku.example.org/遊び方?a=1&b='2';$(x) -y");
    env.set("TAMAROKU_HOMEPAGE_URL", address.toUtf8());
    // The Windows folder belongs to the readme alone.
    env.set("windir", QFile::encodeName(windows));

    // Counts over all levels, because the opener's records are kept: 2, 4 and 6 calls after the
    // three passes.
    size_t expected = 0;
    for (Level level : {Level::Normal, Level::Strong, Level::Strongest}) {
        game::screens::GameScreen& screen = world->open(level);
        // The previous level's last click used the same address, and its opener may still be
        // running.
        opener.waitUntilNoneRuns();
        GameWorld::click(screen.board().command1);
        opener.waitUntilNoneRuns();
        GameWorld::click(screen.board().command1);
        expected += 2;
        const auto calls = opener.waitForCalls(expected);
        ASSERT_EQ(calls.size(), expected) << static_cast<int>(level);
        EXPECT_EQ(world->screen(), &screen);
        EXPECT_FALSE(world->title().window().isVisible());
        world->closeScreen();
    }
    for (const OpenerCall& call : opener.calls()) {
        EXPECT_EQ(call.arguments, std::vector<std::string>{address.toUtf8().toStdString()});
        EXPECT_EQ(call.workingDirectory, canonical(elsewhere));
    }
}

// One document or page opened per request: a player's repeated presses while the opener works add nothing.
TEST_F(ScreenLinks, FiftyPressesWhileTheOpenerRunsStartOneOpenerForEachTarget)
{
    // Held openers stay alive after writing their record, so the repeated presses really meet a
    // running one. The hold must be lifted again before anything waits for the openers to end.
    opener.hold(true);
    const auto pressFiftyTimes = [](QWidget* link) {
        QElapsedTimer took;
        took.start();
        for (int i = 0; i < 50; ++i) GameWorld::click(link);
        // The limit shows that a press does not wait for the held opener, which can stay for up to
        // a minute.
        EXPECT_LT(took.elapsed(), 1000) << "the presses did not come within a second";
    };
    pressFiftyTimes(world->title().label1(game::screens::kReadmeLink));
    ASSERT_EQ(opener.waitForCalls(1).size(), 1u);
    EXPECT_EQ(opener.running(), 1);

    // The homepage is another target, with an opener of its own.
    game::screens::GameScreen& screen = world->open(Level::Normal);
    pressFiftyTimes(screen.board().command1);
    const auto calls = opener.waitForCalls(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(opener.running(), 2);
    // A set, because the order in which the two openers' records are returned does not matter
    // here.
    std::set<std::vector<std::string>> opened;
    for (const OpenerCall& call : calls) opened.insert(call.arguments);
    EXPECT_EQ(opened, (std::set<std::vector<std::string>>{{readmeBesideProgram().toStdString()},
                                                          {shell::homepageUrl().toUtf8().toStdString()}}));

    // Once the openers have ended, a press opens again.
    opener.hold(false);
    opener.waitUntilNoneRuns();
    GameWorld::click(screen.board().command1);
    world->closeScreen();
    // Two held openers plus one new homepage click and this readme click make the total of 4
    // expected next.
    clickReadme();
    EXPECT_EQ(opener.waitForCalls(4).size(), 4u);
}

TEST_F(ScreenLinks, HomepageAddressComesFromTheEnvironmentElseFromTheBuild)
{
    EXPECT_EQ(shell::homepageUrl(), QStringLiteral(TAMAROKU_HOMEPAGE_URL));
    // A variable that is set but empty counts as not set, so the address from the build is used
    // again.
    env.set("TAMAROKU_HOMEPAGE_URL", QByteArray());
    EXPECT_EQ(shell::homepageUrl(), QStringLiteral(TAMAROKU_HOMEPAGE_URL));
    env.set("TAMAROKU_HOMEPAGE_URL", "https://example.net/タマロク");
    EXPECT_EQ(shell::homepageUrl(), QStringLiteral("https://example.net/タマロク"));

    env.unset("TAMAROKU_HOMEPAGE_URL");
    GameWorld::click(world->open(Level::Normal).board().command1);
    const auto calls = opener.waitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, std::vector<std::string>{QByteArray(TAMAROKU_HOMEPAGE_URL).toStdString()});
}

TEST_F(ScreenLinks, WithoutAnOpenerTheLinksChangeNothing)
{
    const QString empty = tempPath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    env.set("PATH", QFile::encodeName(empty));
    // Counted before the failing requests, so an error window opened by one of them would show as
    // an extra top-level widget.
    const auto windowsBefore = QApplication::topLevelWidgets().size();

    EXPECT_FALSE(shell::ShellEx(readmeBesideProgram()));
    clickReadme();
    EXPECT_TRUE(world->title().window().isVisible());
    game::screens::GameScreen& screen = world->open(Level::Normal);
    // Read after the screen has opened, so that only commands caused by the homepage click could
    // change it.
    const auto commandsBefore = world->commands().size();
    GameWorld::click(screen.board().command1);
    EXPECT_EQ(world->screen(), &screen);
    EXPECT_TRUE(screen.window().isVisible());
    EXPECT_EQ(world->commands().size(), commandsBefore);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore + 1) << "only the game screen came";

    // With the opener back on PATH the same button works on the same screen, and the total of 1
    // shows that the failed clicks started nothing.
    env.set("PATH", QFile::encodeName(opener.folder()));
    GameWorld::click(screen.board().command1);
    EXPECT_EQ(opener.waitForCalls(1).size(), 1u);
}

}  // namespace
