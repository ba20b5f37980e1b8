// The game sets the session bus address only when the user gave none, Qt's font switch always, the sound
// server's properties in front of the user's own, and a default only where the user has no value; it
// does so once, and keeps the user's environment, without the launcher's tokens, for the programs it
// starts.

#include "media/SessionBus.h"
#include "startup/ProcessEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace startup {
namespace {

const media::StreamIdentity kGame{"タマロク", "音楽と効果音", "org.example.tamaroku", "game"};
const std::string kOurs = "application.icon_name='org.example.tamaroku' media.role='game'";
const Change kBold{"QT_NO_SYNTHESIZED_BOLD_LIMIT", "1"};

TEST(GameEnvironment, ChangesFollowWhatTheUserGave)
{
    const Change bus{"DBUS_SESSION_BUS_ADDRESS", media::userBusAddress()};
    const struct {
        const char* what;
        std::vector<std::string> user;
        GameEnvironment game;
        std::vector<Change> expected;
    } cases[] = {
        {"nothing of the user's", {"HOME=/home/u"}, {kGame, {}}, {bus, kBold, {"PULSE_PROP", kOurs}}},
        {"the user's bus and properties",
         {"DBUS_SESSION_BUS_ADDRESS=unix:path=/run/desktop/bus", "PULSE_PROP=media.role='music' a.b='c'"},
         {kGame, {}},
         {kBold, {"PULSE_PROP", kOurs + " media.role='music' a.b='c'"}}},
        {"an empty bus address", {"DBUS_SESSION_BUS_ADDRESS="}, {kGame, {}}, {bus, kBold, {"PULSE_PROP", kOurs}}},
        {"no stream identity", {"DBUS_SESSION_BUS_ADDRESS=x", "PULSE_PROP=a.b='c'"}, {}, {kBold}},
        {"defaults only where the user has none",
         {"DBUS_SESSION_BUS_ADDRESS=x", "QT_QPA_PLATFORM=xcb", "EMPTY="},
         {{}, {{"QT_QPA_PLATFORM", "offscreen"}, {"EMPTY", "filled"}, {"UNSET", "set"}}},
         {kBold, {"EMPTY", "filled"}, {"UNSET", "set"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(changesFor(shell::Environment(c.user), c.game), c.expected);
    }
}

TEST(GameEnvironment, IsPreparedOnceAndKeepsTheUsersApart)
{
    ::setenv("DESKTOP_STARTUP_ID", "launcher_TIME1", 1);
    ::setenv("PULSE_PROP", "a.b='c'", 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const shell::Environment before = shell::Environment::ofProcess();

    ASSERT_TRUE(prepareProcessEnvironment({kGame, {}}));
    EXPECT_STREQ(std::getenv("PULSE_PROP"), (kOurs + " a.b='c'").c_str());
    EXPECT_STREQ(std::getenv("QT_NO_SYNTHESIZED_BOLD_LIMIT"), "1");
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), media::userBusAddress());
    EXPECT_STREQ(std::getenv("DESKTOP_STARTUP_ID"), "launcher_TIME1");  // Qt's to take

    // The user's environment is the one before, less the launcher's token.
    shell::Environment expected = before;
    expected.unset("DESKTOP_STARTUP_ID");
    EXPECT_EQ(shell::userEnvironment(), expected);
    EXPECT_EQ(shell::userEnvironment().value("PULSE_PROP"), "a.b='c'");

    // Once only: a second call changes nothing.
    const shell::Environment prepared = shell::Environment::ofProcess();
    EXPECT_FALSE(prepareProcessEnvironment({{"x", "y", "other", "other"}, {{"ANOTHER", "1"}}}));
    EXPECT_EQ(shell::Environment::ofProcess(), prepared);
    EXPECT_EQ(shell::userEnvironment(), expected);
}

TEST(UserEnvironment, SetsUnsetsAndReadsEntriesByTheirWholeName)
{
    shell::Environment env({"PATH=/bin", "PATHX=no", "EMPTY=", "EQ=a=b"});
    EXPECT_EQ(env.value("PATH"), "/bin");
    EXPECT_EQ(env.value("PAT"), std::nullopt);
    EXPECT_EQ(env.value("EMPTY"), "");
    EXPECT_EQ(env.value("EQ"), "a=b");
    env.set("PATH", "/usr/bin");
    env.set("NEW", "1");
    env.unset("PATHX");
    env.unset("MISSING");
    EXPECT_EQ(env.entries(), (std::vector<std::string>{"PATH=/usr/bin", "EMPTY=", "EQ=a=b", "NEW=1"}));
}

}  // namespace
}  // namespace startup
