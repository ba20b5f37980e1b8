// The game sets the session bus address only when the user gave none, Qt's font switch always, a UTF-8
// character set where the user's is another, the sound server's properties in front of the user's own,
// and a default only where the user has no value; it does so once, and keeps the user's environment,
// without the launcher's tokens, for the programs it starts. Under an address-space limit its threads
// share one heap, so that their heaps' reserves do not use the limit up.

#include "Sanitizers.h"
#include "media/SessionBus.h"
#include "startup/ProcessEnvironment.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace startup {
namespace {

const media::StreamIdentity kGame{"タマロク", "音楽と効果音", "org.example.tamaroku", "game"};
const std::string kOurs = "application.icon_name='org.example.tamaroku' media.role='game'";
const Change kBold{"QT_NO_SYNTHESIZED_BOLD_LIMIT", "1"};

// The locales of a system that has C.UTF-8, ja_JP in EUC-JP and in UTF-8, and de_DE in Latin-1 only.
LocaleKind someLocales(const std::string& name)
{
    for (const char* utf8 : {"C.UTF-8", "ja_JP.UTF-8", "ja_JP.utf8", "de_DE.UTF-8@euro"})
        if (name == utf8) return LocaleKind::Utf8;
    for (const char* other : {"C", "POSIX", "ja_JP", "ja_JP.eucJP", "de_DE", "de_DE.ISO-8859-1", "de_DE@euro"})
        if (name == other) return LocaleKind::Other;
    return LocaleKind::Missing;
}

TEST(GameEnvironment, ChangesFollowWhatTheUserGave)
{
    const Change bus{"DBUS_SESSION_BUS_ADDRESS", media::userBusAddress()};
    const struct {
        const char* what;
        std::vector<std::string> user;
        GameEnvironment game;
        std::vector<Change> expected;
    } cases[] = {
        {"nothing of the user's",
         {"HOME=/home/u"},
         {kGame, {}},
         {bus, kBold, {"LC_CTYPE", "C.UTF-8"}, {"PULSE_PROP", kOurs}}},
        {"the user's bus and properties",
         {"DBUS_SESSION_BUS_ADDRESS=unix:path=/run/desktop/bus", "PULSE_PROP=media.role='music' a.b='c'",
          "LANG=ja_JP.UTF-8"},
         {kGame, {}},
         {kBold, {"PULSE_PROP", kOurs + " media.role='music' a.b='c'"}}},
        {"an empty bus address",
         {"DBUS_SESSION_BUS_ADDRESS=", "LANG=C.UTF-8"},
         {kGame, {}},
         {bus, kBold, {"PULSE_PROP", kOurs}}},
        {"no stream identity", {"DBUS_SESSION_BUS_ADDRESS=x", "PULSE_PROP=a.b='c'", "LC_ALL=C.UTF-8"}, {}, {kBold}},
        {"defaults only where the user has none",
         {"DBUS_SESSION_BUS_ADDRESS=x", "QT_QPA_PLATFORM=xcb", "EMPTY=", "LC_CTYPE=C.UTF-8"},
         {{}, {{"QT_QPA_PLATFORM", "offscreen"}, {"EMPTY", "filled"}, {"UNSET", "set"}}},
         {kBold, {"EMPTY", "filled"}, {"UNSET", "set"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(changesFor(shell::Environment(c.user), c.game, someLocales), c.expected);
    }
}

TEST(GameEnvironment, GivesQtUtf8CharactersInTheUsersLanguage)
{
    const struct {
        std::vector<std::string> user;
        std::optional<Change> expected;
    } cases[] = {
        {{}, Change{"LC_CTYPE", "C.UTF-8"}},
        {{"LANG=C"}, Change{"LC_CTYPE", "C.UTF-8"}},
        {{"LANG=POSIX", "LC_CTYPE="}, Change{"LC_CTYPE", "C.UTF-8"}},
        {{"LANG=C.UTF-8"}, std::nullopt},
        {{"LANG=ja_JP.utf8"}, std::nullopt},
        {{"LANG=ja_JP.eucJP"}, Change{"LC_CTYPE", "ja_JP.UTF-8"}},
        {{"LANG=C.UTF-8", "LC_CTYPE=ja_JP"}, Change{"LC_CTYPE", "ja_JP.UTF-8"}},
        {{"LANG=ja_JP.UTF-8", "LC_CTYPE=C"}, Change{"LC_CTYPE", "C.UTF-8"}},
        // LC_ALL overrides LC_CTYPE, so it is LC_ALL that must change.
        {{"LC_ALL=C", "LANG=ja_JP.UTF-8"}, Change{"LC_ALL", "C.UTF-8"}},
        {{"LC_ALL=", "LC_CTYPE=ja_JP.UTF-8", "LANG=C"}, std::nullopt},
        {{"LC_ALL=de_DE.ISO-8859-1"}, Change{"LC_ALL", "C.UTF-8"}},  // no de_DE.UTF-8 here
        // A locale the system lacks leaves the C locale: Qt would warn there too.
        {{"LANG=xx_YY.UTF-8"}, Change{"LC_CTYPE", "C.UTF-8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.user));
        EXPECT_EQ(utf8CharactersFor(shell::Environment(c.user), someLocales), c.expected);
    }
}

TEST(GameEnvironment, FindsTheSystemsLocales)
{
    EXPECT_EQ(systemLocale("C"), LocaleKind::Other);
    EXPECT_EQ(systemLocale("C.UTF-8"), LocaleKind::Utf8);
    EXPECT_EQ(systemLocale("xx_YY.no-such-charset"), LocaleKind::Missing);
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

// The address space the process has mapped, in KiB.
long mappedKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    }
    return -1;
}

// In a child of its own (the heap's setting holds for the process): whether the call made the change,
// and how much address space four threads that each allocate add. Exit status: 0 changed and under
// 64 MiB added, 1 changed but more added, 2 not changed, 3 the limit could not be set.
int heapChild(bool limited)
{
    if (limited) {
        const rlimit cap{static_cast<rlim_t>(mappedKiB() + (1L << 20)) << 10, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &cap) != 0) return 3;
    }
    if (!shareOneHeapUnderAddressLimit()) return 2;
    const long before = mappedKiB();
    std::array<std::thread, 4> threads;
    std::array<void*, 4> held{};
    for (std::size_t i = 0; i < threads.size(); ++i)
        threads[i] = std::thread([&held, i] { held[i] = std::malloc(64); });
    for (std::thread& thread : threads) thread.join();
    const long added = mappedKiB() - before;
    for (void* block : held) std::free(block);
    return added < (64L << 10) ? 0 : 1;
}

int childStatus(bool limited)
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(heapChild(limited));
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using test_build::kSanitized;

TEST(ProcessHeap, UnderAnAddressLimitThreadsShareOneHeapAndWithoutOneNothingChanges)
{
    if (kSanitized) GTEST_SKIP() << "the sanitizers bring allocators of their own, not glibc's heaps";
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &now), 0);
    if (now.rlim_cur != RLIM_INFINITY) GTEST_SKIP() << "the tests run under an address-space limit already";
    EXPECT_EQ(childStatus(true), 0);
    EXPECT_EQ(childStatus(false), 2);
}

}  // namespace
}  // namespace startup
