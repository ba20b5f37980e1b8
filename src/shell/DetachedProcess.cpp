#include "shell/DetachedProcess.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shell {
namespace {

// What a forked process writes back before it gives up; nothing arrives when the program started.
struct FailureReport {
    LaunchStage stage;
    int error;
};

// Everything the forked processes need, prepared before the fork: after it, in a process with other
// threads, only async-signal-safe system calls may run.
struct LaunchPlan {
    const char* program;
    char* const* argv;
    char* const* envp;
    const char* directory;  // nullptr: keep ours
    int reportFd;
    int highestFd;
};

[[noreturn]] void giveUp(int reportFd, LaunchStage stage, int error)
{
    const FailureReport report{stage, error};
    [[maybe_unused]] const ssize_t written = ::write(reportFd, &report, sizeof report);
    ::_exit(127);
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

}  // namespace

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
    if (::pipe2(report, O_CLOEXEC) != 0) return {false, LaunchStage::Execute, errno};
    report[0] = aboveStandardStreams(report[0]);
    report[1] = aboveStandardStreams(report[1]);
    if (report[0] < 0 || report[1] < 0) {
        const int error = errno;
        if (report[0] >= 0) ::close(report[0]);
        if (report[1] >= 0) ::close(report[1]);
        return {false, LaunchStage::Execute, error};
    }

    const char* directory = workingDirectory.empty() ? nullptr : workingDirectory.c_str();
    const LaunchPlan plan{program.c_str(), argv.data(), envp.data(), directory, report[1], highestDescriptor()};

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

    if (middle < 0) {
        ::close(report[0]);
        return {false, LaunchStage::Execute, forkError};
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
    // The pipe closes without a word when the program has started: on exec, or when every writer is gone.
    FailureReport failure{};
    ssize_t got = 0;
    do {
        got = ::read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);

    if (got == static_cast<ssize_t>(sizeof failure)) return {false, failure.stage, failure.error};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {false, LaunchStage::Execute, ECHILD};
    return {true, LaunchStage::None, 0};
}

}  // namespace shell
