#include "shell/DetachedProcess.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shell {
namespace {

// What the forked processes write back: the middle one the program's process id once it has forked it
// (stage None), the program's process why it gives up; nothing more arrives when the program started.
struct Report {
    LaunchStage stage;
    int error;
    pid_t program;
};

// Everything the forked processes need, prepared before the fork: after it, in a process with other
// threads, only async-signal-safe system calls may run.
struct LaunchPlan {
    const char* program;
    char* const* argv;
    char* const* envp;
    const char* directory;  // nullptr: keep ours
    int reportFd;
    int goRead;   // closes without a word once the program's process is followed
    int goWrite;  // ours alone: the forked processes close their copies
    int highestFd;
};

void send(int reportFd, const Report& report)
{
    // Far below PIPE_BUF, so it arrives in one piece.
    [[maybe_unused]] const ssize_t written = ::write(reportFd, &report, sizeof report);
}

[[noreturn]] void giveUp(int reportFd, LaunchStage stage, int error)
{
    send(reportFd, {stage, error, 0});
    ::_exit(127);
}

void waitForGo(const LaunchPlan& plan)
{
    ::close(plan.goWrite);
    char none = 0;
    while (::read(plan.goRead, &none, 1) < 0 && errno == EINTR) {}
    ::close(plan.goRead);
}

// The program starts with the signal state of a fresh process, not with what our libraries set up.
void resetSignals()
{
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction current{};
        if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_DFL) continue;
        struct sigaction fallback{};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(sig, &fallback, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Files, sockets and pipes of ours must not stay open in the program for as long as it runs.
void closeInheritedOnExec(int highestFd)
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    for (int fd = 3; fd <= highestFd; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

[[noreturn]] void runProgram(const LaunchPlan& plan)
{
    resetSignals();
    waitForGo(plan);
    if (plan.directory && ::chdir(plan.directory) != 0) giveUp(plan.reportFd, LaunchStage::WorkingDirectory, errno);
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing < 0) giveUp(plan.reportFd, LaunchStage::Execute, errno);
    if (nothing != STDIN_FILENO) {
        if (::dup2(nothing, STDIN_FILENO) < 0) giveUp(plan.reportFd, LaunchStage::Execute, errno);
        ::close(nothing);
    }
    closeInheritedOnExec(plan.highestFd);
    ::execve(plan.program, plan.argv, plan.envp);
    giveUp(plan.reportFd, LaunchStage::Execute, errno);
}

// The middle process: a session of its own, so no terminal of ours reaches the program, and a second
// fork, so the program is adopted by the system and never becomes a zombie of ours.
[[noreturn]] void runMiddle(const LaunchPlan& plan)
{
    ::setsid();
    const pid_t program = ::fork();
    if (program < 0) giveUp(plan.reportFd, LaunchStage::Execute, errno);
    if (program == 0) runProgram(plan);
    send(plan.reportFd, {LaunchStage::None, 0, program});
    ::_exit(0);
}

int highestDescriptor()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 65535;
    return static_cast<int>(limit.rlim_cur < 65536 ? limit.rlim_cur - 1 : 65535);
}

// Keeps a descriptor clear of 0, 1 and 2, which the program's standard streams take over.
int aboveStandardStreams(int fd)
{
    if (fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

// Makes a pipe whose two ends are clear of the standard streams; false with errno set when it cannot.
bool makePipe(int (&fds)[2])
{
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    fds[0] = aboveStandardStreams(fds[0]);
    fds[1] = aboveStandardStreams(fds[1]);
    if (fds[0] >= 0 && fds[1] >= 0) return true;
    const int error = errno;
    if (fds[0] >= 0) ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
    errno = error;
    return false;
}

// A process descriptor of `pid`, or -1. Through the system call itself: not every C library declares it
// (Debian 12's header lacks the C linkage).
int openProcessFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Reads one report; false at the end of the pipe (or a short read, which no writer makes).
bool readReport(int fd, Report& report)
{
    ssize_t got = 0;
    do {
        got = ::read(fd, &report, sizeof report);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof report);
}

}  // namespace

ProgramHandle::ProgramHandle(ProgramHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

ProgramHandle& ProgramHandle::operator=(ProgramHandle&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

ProgramHandle::~ProgramHandle()
{
    if (m_fd >= 0) ::close(m_fd);
}

bool ProgramHandle::running() const
{
    if (m_fd < 0) return false;
    // A process descriptor becomes readable when its process ends.
    pollfd ended{m_fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&ended, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready == 0;
}

LaunchResult launchDetached(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& workingDirectory, const std::vector<std::string>& environment)
{
    const auto pointers = [](const std::vector<std::string>& texts, const std::string* first) {
        std::vector<char*> list;
        list.reserve(texts.size() + 2);
        if (first != nullptr) list.push_back(const_cast<char*>(first->c_str()));
        for (const std::string& text : texts) list.push_back(const_cast<char*>(text.c_str()));
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(arguments, &program);
    std::vector<char*> envp = pointers(environment, nullptr);

    int report[2];
    if (!makePipe(report)) return {false, LaunchStage::Execute, errno, {}};
    int go[2];
    if (!makePipe(go)) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return {false, LaunchStage::Execute, error, {}};
    }

    const char* directory = workingDirectory.empty() ? nullptr : workingDirectory.c_str();
    const LaunchPlan plan{program.c_str(), argv.data(), envp.data(), directory,
                          report[1],       go[0],       go[1],       highestDescriptor()};

    // No handler of ours may run in the forked processes before they have reset the signals.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t middle = ::fork();
    if (middle == 0) runMiddle(plan);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(report[1]);
    ::close(go[0]);

    if (middle < 0) {
        ::close(go[1]);
        ::close(report[0]);
        return {false, LaunchStage::Execute, forkError, {}};
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
    // First the program's process id from the middle process, or why it could not fork.
    Report first{};
    const bool reported = readReport(report[0], first);
    const bool forked = reported && first.stage == LaunchStage::None && first.program > 0;
    // The program's process is still waiting for the go, so the number cannot be another's yet. Without
    // process descriptors (an old kernel, a filter on system calls) the program is simply not followed.
    ProgramHandle handle(forked ? openProcessFd(first.program) : -1);
    ::close(go[1]);
    // Then nothing when the program has started (the pipe closes on exec), or why it failed.
    Report failure{};
    const bool failed = forked && readReport(report[0], failure);
    ::close(report[0]);

    if (!forked && reported && first.stage != LaunchStage::None) return {false, first.stage, first.error, {}};
    if (!forked) return {false, LaunchStage::Execute, ECHILD, {}};
    if (failed) return {false, failure.stage, failure.error, {}};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {false, LaunchStage::Execute, ECHILD, {}};
    return {true, LaunchStage::None, 0, std::move(handle)};
}

}  // namespace shell
