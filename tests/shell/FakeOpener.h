#pragma once
// A stand-in "xdg-open" placed in a folder of the test's own, and the calls it has recorded there.

#include <QString>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

// How one start of the opener looked from inside it.
struct OpenerCall {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;  // NAME=value, in order
    std::string workingDirectory;
    long pid = 0;
    long parentPid = 0;
    long sessionId = 0;
    std::string ignoredSignals;              // SigIgn of /proc/self/status
    std::string blockedSignals;              // SigBlk
    std::map<int, std::string> descriptors;  // open descriptor -> what it leads to
};

class FakeOpener {
public:
    // Installs the opener as `folder`/xdg-open; the folder is created when missing.
    explicit FakeOpener(const QString& folder);

    bool installed() const { return m_installed; }
    const QString& folder() const { return m_folder; }

    // The calls recorded so far, in no particular order.
    std::vector<OpenerCall> calls() const;
    // Waits until `count` calls are recorded (the opener runs detached) and returns them; adds a test failure
    // when more arrive or when they do not arrive within `bound`.
    std::vector<OpenerCall> waitForCalls(size_t count,
                                         std::chrono::milliseconds bound = std::chrono::seconds(10)) const;

    // While held, every opener started stays running after its record.
    void hold(bool held) const;
    // The openers running now. One counts as gone once it is a zombie or reaped, as the game's process
    // descriptor sees it: not as soon as its program file is let go, which comes a little earlier.
    int running() const;
    // Waits until no opener runs; adds a test failure when one still does after `bound`.
    void waitUntilNoneRuns(std::chrono::milliseconds bound = std::chrono::seconds(10)) const;

private:
    QString m_folder;
    bool m_installed = false;
    mutable std::set<long> m_seen;  // the openers seen running, until they have ended
};
