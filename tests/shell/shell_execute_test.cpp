// shellExecute starts the desktop's opener with the file as its one untouched argument, in the given folder,
// detached, with the user's environment and nothing of ours, and answers every refusal with a number of 32
// or less.

#include "FakeOpener.h"
#include "ScopedEnvironment.h"
#include "shell/DetachedProcess.h"
#include "shell/Environment.h"
#include "shell/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Resolves symbolic links, because the opener reports its folder through getcwd, which gives the
// real path even if the temporary folder was reached through a link. The path must exist, or the
// result is empty.
std::string canonical(const QString& path) { return QFileInfo(path).canonicalFilePath().toStdString(); }

// The processes whose parent we are, read from /proc.
int childProcessCount()
{
    // Walks the folders of /proc and compares the parent field of each stat file with our process
    // number. A child that has ended but has not been waited for still has its entry, so it is
    // counted too, and 0 means that nothing is left to reap.
    int count = 0;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        std::ifstream stat(QStringLiteral("/proc/%1/stat").arg(entry).toStdString());
        std::string line;
        // Folders without a readable stat file, and processes that ended since the listing, give
        // no line and are passed over.
        if (!std::getline(stat, line)) continue;
        // The fields after the command name, which is in parentheses and may hold anything.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        // The search from the right copes with parentheses inside the name: in "42 (a) b) S 7" the
        // last one is followed by " S 7", which gives state S and parent 7.
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && QString::number(parent) == self)
            ++count;
    }
    return count;
}

class DesktopOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        ASSERT_TRUE(opener.installed());
        ASSERT_TRUE(QDir().mkpath(ours));
        ASSERT_TRUE(env.changeDirectory(ours));
        env.set("PATH", QFile::encodeName(opener.folder()) + ":" + qgetenv("PATH"));
    }

    QString path(const QString& name) const { return m_temp.filePath(name); }

    // An opener still running would write its record into the temporary folder while that is being
    // removed.
    void TearDown() override { opener.waitUntilNoneRuns(); }

    // Opens `file` once the openers of earlier calls have ended: while one runs, the same file starts none.
    int open(const QString& file, const QString& directory = {})
    {
        opener.waitUntilNoneRuns();
        return shell::shellExecute(nullptr, QStringLiteral("open"), file, QString(), directory, shell::SW_SHOWNORMAL);
    }

    // After a refusal: nothing was started, and the opener still works for the next call.
    void expectNothingStarted()
    {
        // Usable only in a test that has had no successful start: the total must be exactly 1
        // after the extra call. That call also brings out an opener which a refused request had
        // started late, as its record would be a second one.
        EXPECT_TRUE(opener.calls().empty());
        ASSERT_GT(open(QStringLiteral("after")), 32);
        const auto calls = opener.waitForCalls(1);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].arguments, std::vector<std::string>{"after"});
    }

    // Declared first and so destroyed last, after the opener and the environment that depend on
    // folders inside it.
    QTemporaryDir m_temp;
    FakeOpener opener{m_temp.filePath(QStringLiteral("opener bin"))};
    const QString ours = m_temp.filePath(QStringLiteral("our folder"));
    ScopedEnvironment env;
};

TEST_F(DesktopOpener, EveryFileReachesTheOpenerAsOneUntouchedArgument)
{
    // Names that a shell would split, expand or run, names that look like options, and names made
    // of white space or with a line break. Each must arrive byte for byte.
    const std::vector<QString> files{
        QStringLiteral("/tmp/a folder/お読みください.txt"),
        QStringLiteral("it's \"quoted\" and 'single'"),
        QStringLiteral("a;b && c | d > e < f"),
        QStringLiteral("$(touch injected)"),
        QStringLiteral("`id`"),
        QStringLiteral("-h"),
        QStringLiteral("--manual"),
        QStringLiteral("-"),
        QStringLiteral("line one\nline two"),
        QStringLiteral("https://tamaroku.example.org/?q=じゃんけん&x=1#top"),
        QStringLiteral("*"),
        QStringLiteral("~/x"),
        QStringLiteral("  spaced  "),
        QStringLiteral("\t"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("%s%n%x"),
    };
    // Multisets compare the two sides without regard to the order of the records, and still notice
    // a file that arrived twice or not at all.
    std::multiset<std::string> expected;
    for (const QString& file : files) {
        EXPECT_GT(open(file), 32) << file.toStdString();
        expected.insert(file.toUtf8().toStdString());
    }

    std::multiset<std::string> arrived;
    for (const OpenerCall& call : opener.waitForCalls(files.size())) {
        ASSERT_EQ(call.arguments.size(), 1u) << "one argument, the file, and nothing else";
        arrived.insert(call.arguments[0]);
        EXPECT_EQ(call.workingDirectory, canonical(ours));
    }
    EXPECT_EQ(arrived, expected);
    // Had a shell seen the fourth file, its touch command would have left this file in the working
    // directory.
    EXPECT_FALSE(QFileInfo::exists(QDir(ours).filePath(QStringLiteral("injected"))));
}

TEST_F(DesktopOpener, TheGivenFolderBecomesTheOpenersWorkingDirectory)
{
    // The folder name has a space, non-ASCII letters and shell characters, and must be entered
    // exactly as written.
    const QString given = path(QStringLiteral("Windows フォルダ; $(x)"));
    ASSERT_TRUE(QDir().mkpath(given));

    ASSERT_GT(open(QStringLiteral("readme"), given), 32);
    auto calls = opener.waitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].workingDirectory, canonical(given));

    // An empty folder leaves the opener in ours.
    ASSERT_GT(open(QStringLiteral("readme"), QString()), 32);
    calls = opener.waitForCalls(2);
    ASSERT_EQ(calls.size(), 2u);
    const std::string oursCanonical = canonical(ours);
    // The two calls are alike except for their folder, and their order is not relied on. The first
    // was checked above to be in the given folder, so exactly one of the two must be in ours.
    const auto inOurs = std::count_if(calls.begin(), calls.end(), [&oursCanonical](const OpenerCall& call) {
        return call.workingDirectory == oursCanonical;
    });
    EXPECT_EQ(inOurs, 1);
}

TEST_F(DesktopOpener, AFolderThatCannotBeEnteredIsAFailure)
{
    QFile plain(path(QStringLiteral("a file")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // Closed but left in place, so the third case below is a path that exists and yet cannot be a
    // working directory.
    plain.close();
    const QString folders[] = {path(QStringLiteral("missing")), path(QStringLiteral("missing/deeper")),
                               plain.fileName()};
    for (const QString& folder : folders) {
        EXPECT_EQ(open(QStringLiteral("readme"), folder), shell::kShellPathNotFound) << folder.toStdString();
    }
    expectNothingStarted();
}

TEST_F(DesktopOpener, OnlyTheOpenOperationOnAFileIsCarriedOut)
{
    // The operation must match exactly: "Open" differs in case and "open " by a space, and a null
    // string is not taken as a default.
    const QString operations[] = {QString(),
                                  QStringLiteral("edit"),
                                  QStringLiteral("print"),
                                  QStringLiteral("explore"),
                                  QStringLiteral("Open"),
                                  QStringLiteral("open "),
                                  QStringLiteral("runas")};
    for (const QString& operation : operations) {
        EXPECT_EQ(shell::shellExecute(nullptr, operation, QStringLiteral("readme"), QString(), QString(), 1),
                  shell::kShellNoAssociation)
            << '"' << operation.toStdString() << '"';
    }
    // Parameters would become a second argument of the opener.
    EXPECT_EQ(shell::shellExecute(nullptr, QStringLiteral("open"), QStringLiteral("readme"), QStringLiteral("-x"),
                                  QString(), shell::SW_SHOWNORMAL),
              shell::kShellNoAssociation);
    // An empty file name is refused before any opener runs and counts as a file that was not
    // found.
    EXPECT_EQ(open(QString()), shell::kShellFileNotFound);
    // A NUL would shorten the argument the opener sees.
    EXPECT_EQ(open(QStringLiteral("readme.txt") + QChar(u'\0') + QStringLiteral("; other")), shell::kShellFileNotFound);
    // Cut at the NUL, this path would be our own folder, which exists. The refusal therefore shows
    // that the NUL itself is noticed and not merely that a folder is missing.
    EXPECT_EQ(open(QStringLiteral("readme"), ours + QChar(u'\0') + QStringLiteral("x")), shell::kShellPathNotFound);
    expectNothingStarted();
}

TEST_F(DesktopOpener, WithoutAnOpenerOnAnAbsolutePathEntryNothingStarts)
{
    // An opener in our working directory must never be picked up through a relative entry.
    FakeOpener inOurs(ours);
    FakeOpener relative(QDir(ours).filePath(QStringLiteral("rel")));
    ASSERT_TRUE(inOurs.installed() && relative.installed());
    const QString empty = path(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));

    // An empty entry in PATH traditionally means the current folder, and ":" consists of two of
    // them. Together with ".", "rel" and a PATH without any text this covers the ways in which our
    // own folder could be searched. The first value is an absolute folder with nothing in it.
    for (const QByteArray& searchPath : {QFile::encodeName(empty), QByteArray(), QByteArray("rel"), QByteArray("."),
                                         QByteArray(":"), QByteArray("rel:") + QFile::encodeName(empty)}) {
        env.set("PATH", searchPath);
        EXPECT_EQ(open(QStringLiteral("readme")), shell::kShellFileNotFound) << searchPath.toStdString();
    }
    // Only the good folder is on PATH now, so the next call can succeed through an absolute entry
    // alone.
    env.set("PATH", QFile::encodeName(opener.folder()));
    expectNothingStarted();
    // The refusals alone would not show whether one of these two had run, so their own records are
    // looked at as well.
    EXPECT_TRUE(inOurs.calls().empty());
    EXPECT_TRUE(relative.calls().empty());
}

TEST_F(DesktopOpener, AnOpenerThatCannotRunIsAFailure)
{
    // One broken opener: what names both the case and its folder, content and executable describe
    // the file, and expected is the answer of shellExecute.
    struct Case {
        const char* what;
        QByteArray content;
        bool executable;
        int expected;
    };
    // Starting a script whose interpreter is missing fails with the same system error as a missing
    // program, hence the same answer for the first two cases. A file that may be executed but has
    // no known format gives an error of its own.
    const Case cases[] = {
        {"not executable", QByteArray("#!/bin/sh\nexit 0\n"), false, shell::kShellFileNotFound},
        {"missing interpreter", QByteArray("#!/nonexistent/interpreter\n"), true, shell::kShellFileNotFound},
        // A text without "#!" is no program; it is not handed to a shell either.
        {"no program", QByteArray("touch injected\n"), true, shell::kShellBadFormat},
    };
    for (const Case& c : cases) {
        const QString folder = path(QString::fromLatin1(c.what));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(QDir(folder).filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        file.setPermissions(c.executable ? (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                                         : (QFile::ReadOwner | QFile::WriteOwner));
        env.set("PATH", QFile::encodeName(folder));
        const int result = open(QStringLiteral("readme"));
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_LE(result, 32) << c.what;
    }
    // Run by a shell, the text of the third case would have created this file.
    EXPECT_FALSE(QFileInfo::exists(QDir(ours).filePath(QStringLiteral("injected"))));
    // A folder named like the opener is no opener.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder/xdg-open"))));
    // A folder usually carries execute permission, so a look at the permissions alone would accept
    // it as a program.
    env.set("PATH", QFile::encodeName(path(QStringLiteral("folder"))));
    EXPECT_EQ(open(QStringLiteral("readme")), shell::kShellFileNotFound);

    env.set("PATH", QFile::encodeName(opener.folder()));
    expectNothingStarted();
}

TEST_F(DesktopOpener, TheOpenerRunsDetachedWithNothingOfOurs)
{
    // Our standard input is a pipe and we hold a file open that is not marked close-on-exec.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // Keeps the real standard input, so that it can be put back after the opener has started.
    const int savedInput = ::dup(STDIN_FILENO);
    ASSERT_GE(savedInput, 0);
    ASSERT_EQ(::dup2(pipeFds[0], STDIN_FILENO), STDIN_FILENO);
    const std::string marker = path(QStringLiteral("marker")).toStdString();
    // Opened without O_CLOEXEC, so a plain fork and exec would pass this descriptor on to the
    // opener.
    const int markerFd = ::open(marker.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(markerFd, 0);
    // Ignored and blocked signals would carry over into the opener.
    const auto previousPipe = std::signal(SIGPIPE, SIG_IGN);
    sigset_t usr2;
    sigset_t previousMask;
    sigemptyset(&usr2);
    // SIGPIPE is ignored and SIGUSR2 blocked; both settings survive an exec unless the starting
    // code resets them.
    sigaddset(&usr2, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &usr2, &previousMask);

    const int result = open(QStringLiteral("readme"));
    // Counted right after the call and before anything else, as the processes used for starting
    // must be gone by the time shellExecute returns.
    const int children = childProcessCount();

    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    // Signals, standard input and descriptors are all put back before the first assertion on the
    // result. A failing ASSERT leaves the function at once, and later tests in this process would
    // otherwise inherit the changes.
    std::signal(SIGPIPE, previousPipe);
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::close(markerFd);

    ASSERT_GT(result, 32);
    EXPECT_EQ(children, 0) << "every process between us and the opener has been waited for";
    const auto calls = opener.waitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    const OpenerCall& call = calls[0];
    EXPECT_NE(call.parentPid, ::getpid()) << "the opener is no child of ours";
    EXPECT_NE(call.sessionId, ::getsid(0)) << "the opener is in a session of its own";
    // Checked first because at(0) throws when the entry is missing.
    ASSERT_EQ(call.descriptors.count(0), 1u);
    EXPECT_EQ(call.descriptors.at(0), "/dev/null");
    for (const auto& [fd, target] : call.descriptors) {
        // Standard input, output and error are the only descriptors the opener may have; the
        // number catches the pipe and the target below catches the marker file.
        EXPECT_LE(fd, 2) << "descriptor " << fd << " -> " << target << " was handed on";
        EXPECT_NE(target, marker);
    }
    // The values are hexadecimal masks in which signal n is bit n - 1. An ignored SIGPIPE, number
    // 13, would read as 1000, and 0 means that no signal is ignored.
    EXPECT_EQ(std::stoull(call.ignoredSignals, nullptr, 16), 0u) << call.ignoredSignals;
    EXPECT_EQ(std::stoull(call.blockedSignals, nullptr, 16), 0u) << call.blockedSignals;
}

TEST_F(DesktopOpener, TheOpenerGetsTheUsersEnvironmentAndNotWhatTheGameSetForItself)
{
    // What the test program set in its own at start (as the game does) is not the user's.
    ASSERT_STREQ(std::getenv("QT_NO_SYNTHESIZED_BOLD_LIMIT"), "1");
    // The process's own value is 1 while the user's is not. Without this difference the comparison
    // below could not tell which environment the opener got.
    ASSERT_NE(shell::userEnvironment().value("QT_NO_SYNTHESIZED_BOLD_LIMIT"), "1");
    // The process has a bus address of its own, so in the second case the opener must get none
    // although one is there to be copied by mistake.
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    // An empty optional means that the user has no such variable, which differs from having it
    // with an empty value.
    const struct {
        const char* what;
        std::optional<std::string> pulseProperties, busAddress;
    } cases[] = {
        {"the user's own values", "application.icon_name='users-icon' x.y='a=b'", "unix:path=/run/users/bus"},
        {"none of the user's", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, value] :
             {std::pair{"PULSE_PROP", c.pulseProperties}, std::pair{"DBUS_SESSION_BUS_ADDRESS", c.busAddress}}) {
            if (value)
                env.set(name, QByteArray::fromStdString(*value));
            else
                env.unset(name);
        }
        env.set("TAMAROKU_TEST_VALUE", "two\nlines = and more");
        // Taken after all changes of this case, as it is the full list the opener has to receive.
        const std::vector<std::string> expected = shell::userEnvironment().entries();
        // Records of earlier cases stay, so the wait is for one more than there are now: 1 in the
        // first case and 2 in the second.
        const size_t before = opener.calls().size();
        ASSERT_GT(open(QString::fromLatin1(c.what)), 32);
        const auto calls = opener.waitForCalls(before + 1);
        // Picks this case's record by its argument, as the list also holds that of the earlier
        // case.
        const auto call = std::find_if(calls.begin(), calls.end(), [&c](const OpenerCall& call) {
            return call.arguments == std::vector<std::string>{c.what};
        });
        ASSERT_NE(call, calls.end());
        // The complete lists are compared, so a variable the game added for itself fails the test
        // just as a missing one does.
        EXPECT_EQ(call->environment, expected);
    }
}

TEST_F(DesktopOpener, EveryCallStartsTheOpenerAgain)
{
    // open() waits for the previous opener each time; three requests in a row for the same file
    // would otherwise be taken as repeats.
    for (int i = 0; i < 3; ++i) ASSERT_GT(open(QStringLiteral("same")), 32);
    const auto calls = opener.waitForCalls(3);
    ASSERT_EQ(calls.size(), 3u);
    // Three different process numbers show three separate starts and not one record read again.
    std::set<long> pids;
    for (const OpenerCall& call : calls) {
        EXPECT_EQ(call.arguments, std::vector<std::string>{"same"});
        pids.insert(call.pid);
    }
    EXPECT_EQ(pids.size(), 3u);
}

TEST_F(DesktopOpener, TheStartedProgramIsFollowedUntilItEndsAndAFailedOneNotAtAll)
{
    // launchDetached is called directly with the full path of the program, so no search through
    // PATH takes part here.
    const std::string program =
        QFile::encodeName(QDir(opener.folder()).filePath(QStringLiteral("xdg-open"))).toStdString();
    const std::vector<std::string> environment = shell::userEnvironment().entries();
    opener.hold(true);
    // The empty third argument names no folder, so the program stays in our working directory.
    shell::LaunchResult held = shell::launchDetached(program, {"held"}, {}, environment);
    ASSERT_TRUE(held.started);
    ASSERT_TRUE(held.program.followed());
    // The record proves that the program itself is up and, because of the hold, still there when
    // running() is asked.
    ASSERT_EQ(opener.waitForCalls(1).size(), 1u);
    EXPECT_TRUE(held.program.running());
    EXPECT_EQ(childProcessCount(), 0) << "the program is no child of ours, so none is left to reap";
    opener.hold(false);
    opener.waitUntilNoneRuns();
    EXPECT_FALSE(held.program.running());

    // The folder does not exist, so the start fails before the program runs. The stage names the
    // step that failed, and there is no process to follow.
    const shell::LaunchResult failed =
        shell::launchDetached(program, {"nowhere"}, path(QStringLiteral("no such folder")).toStdString(), environment);
    EXPECT_FALSE(failed.started);
    EXPECT_EQ(failed.stage, shell::LaunchStage::WorkingDirectory);
    EXPECT_FALSE(failed.program.followed());
    // The failed start leaves no child behind either, so a process used for the attempt has been
    // waited for.
    EXPECT_EQ(childProcessCount(), 0);
}

}  // namespace
