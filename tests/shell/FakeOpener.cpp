/*
 * Copies a program into a test's folder as xdg-open, reads back the records found beside it, and
 * asks /proc which of its processes still run. Nothing notifies the test, so both waits poll:
 * waitForCalls repeats calls(), and waitUntilNoneRuns repeats running(). running() also takes pids
 * from calls(), which covers an opener whose program link was never seen in /proc. Those pids stay
 * in m_seen between calls, so even the const methods change shared state without a lock.
 */
#include "FakeOpener.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace {

// A record alternates names and values, each ended by a NUL, so a value may hold spaces or
// newlines. Repeated "arg" and "env" entries keep their order, and unknown names are skipped. A
// pid that is not a number makes std::stol throw.
OpenerCall parseRecord(const QByteArray& bytes)
{
    OpenerCall call;
    const QList<QByteArray> parts = bytes.split('\0');
    // The record ends in a NUL, so the split leaves one empty piece at its end.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QByteArray& name = parts[i];
        const std::string value = parts[i + 1].toStdString();
        if (name == "arg")
            call.arguments.push_back(value);
        else if (name == "env")
            call.environment.push_back(value);
        else if (name == "cwd")
            call.workingDirectory = value;
        else if (name == "pid")
            call.pid = std::stol(value);
        else if (name == "ppid")
            call.parentPid = std::stol(value);
        else if (name == "sid")
            call.sessionId = std::stol(value);
        else if (name == "sigign")
            call.ignoredSignals = value;
        else if (name == "sigblk")
            call.blockedSignals = value;
        else if (name == "fd") {
            // Only the first '=' divides: "3=/tmp/a=b" gives descriptor 3 leading to "/tmp/a=b".
            const size_t equals = value.find('=');
            call.descriptors[std::stoi(value.substr(0, equals))] = value.substr(equals + 1);
        }
    }
    return call;
}

}  // namespace

FakeOpener::FakeOpener(const QString& folder) : m_folder(folder)
{
    QDir().mkpath(folder + QStringLiteral("/records"));
    const QString target = folder + QStringLiteral("/xdg-open");
    // QFile::copy refuses to overwrite, so an opener left from an earlier run has to go first.
    QFile::remove(target);
    m_installed = QFile::copy(QStringLiteral(SHELL_FAKE_OPENER), target) &&
                  QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                    QFile::ReadGroup | QFile::ExeGroup);
}

std::vector<OpenerCall> FakeOpener::calls() const
{
    std::vector<OpenerCall> found;
    const QDir records(m_folder + QStringLiteral("/records"));
    for (const QString& name : records.entryList({QStringLiteral("*.call")}, QDir::Files)) {
        QFile file(records.filePath(name));
        if (file.open(QIODevice::ReadOnly)) found.push_back(parseRecord(file.readAll()));
    }
    // Compared as numbers, so pid 9 comes before pid 10, whatever the files are called.
    std::sort(found.begin(), found.end(), [](const OpenerCall& a, const OpenerCall& b) { return a.pid < b.pid; });
    return found;
}

std::vector<OpenerCall> FakeOpener::waitForCalls(size_t count, std::chrono::milliseconds bound) const
{
    QElapsedTimer waited;
    waited.start();
    // Looking before the first sleep means a count of 0 returns at once, having checked only what
    // is recorded by then.
    std::vector<OpenerCall> found = calls();
    while (found.size() < count && waited.elapsed() < bound.count()) {
        QThread::msleep(5);
        found = calls();
    }
    // The failure does not stop the test, so a caller may get fewer calls than it asked for and
    // must check before indexing.
    if (found.size() != count) {
        ADD_FAILURE() << "the opener in " << m_folder.toStdString() << " recorded " << found.size() << " calls in "
                      << waited.elapsed() << " ms, " << count << " expected";
    }
    return found;
}

void FakeOpener::hold(bool held) const
{
    QFile mark(m_folder + QStringLiteral("/hold"));
    if (held)
        mark.open(QIODevice::WriteOnly);
    else
        mark.remove();
}

int FakeOpener::running() const
{
    // A running opener's process has our program as its file. An ending one lets the file go a little
    // before it turns into a zombie, when the game's process descriptor sees it end: the openers that
    // recorded a call, and the ones seen before, count until their state says so.
    const QByteArray program = QFile::encodeName(QFileInfo(m_folder + QStringLiteral("/xdg-open")).canonicalFilePath());
    const auto exe = [](long pid) {
        char target[4096];
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid));
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        return length > 0 ? QByteArray(target, length) : QByteArray();
    };
    // True while the process exists and is neither zombie nor dead. The state letter stands two
    // places after the last ')', as in "42 (xdg-open) S 1"; the last one counts because a process
    // name may itself contain ')'.
    const auto ending = [](long pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        const qsizetype name = line.lastIndexOf(')');
        return name >= 0 && name + 2 < line.size() && line[name + 2] != 'Z' && line[name + 2] != 'X';
    };
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const long pid = entry.toLong();
        // Entries that are not numbers convert to 0 and drop out. The link shows a resolved path,
        // hence the canonical form of `program`.
        if (pid > 0 && exe(pid) == program) m_seen.insert(pid);
    }
    for (const OpenerCall& call : calls()) m_seen.insert(call.pid);
    int count = 0;
    for (auto it = m_seen.begin(); it != m_seen.end();) {
        const QByteArray file = exe(*it);
        // A process with a file of its own that is not ours has taken the number of one long gone.
        const bool runs = file == program || (file.isEmpty() && ending(*it));
        count += runs ? 1 : 0;
        it = runs ? std::next(it) : m_seen.erase(it);
    }
    return count;
}

void FakeOpener::waitUntilNoneRuns(std::chrono::milliseconds bound) const
{
    QElapsedTimer waited;
    waited.start();
    while (running() > 0 && waited.elapsed() < bound.count()) QThread::msleep(2);
    // Asked afresh, since the loop also ends when time runs out.
    if (running() > 0) ADD_FAILURE() << running() << " openers still run after " << waited.elapsed() << " ms";
}
