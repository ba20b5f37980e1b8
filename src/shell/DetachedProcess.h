#pragma once
// Starts a program that outlives us and is no child of ours: two forks, no shell, a clean set of inherited
// file descriptors, an environment given by the caller, and an exact report of why a start failed. The
// caller keeps a handle on the program that tells whether it still runs.

#include <string>
#include <vector>

namespace shell {

// Where a start failed.
enum class LaunchStage { None, WorkingDirectory, Execute };

// A started program, followed through a process descriptor (pidfd): no signal, no waiting, and no pid
// that another process could have taken over since.
class ProgramHandle {
public:
    ProgramHandle() = default;
    explicit ProgramHandle(int processFd) : m_fd(processFd) {}
    ProgramHandle(ProgramHandle&& other) noexcept;
    ProgramHandle& operator=(ProgramHandle&& other) noexcept;
    ProgramHandle(const ProgramHandle&) = delete;
    ProgramHandle& operator=(const ProgramHandle&) = delete;
    ~ProgramHandle();

    // Whether the program is followed at all: the system may refuse process descriptors.
    bool followed() const { return m_fd >= 0; }
    // Whether the followed program has not yet ended; false for one that is not followed.
    bool running() const;

private:
    int m_fd = -1;
};

struct LaunchResult {
    bool started = false;
    LaunchStage stage = LaunchStage::None;
    int error = 0;          // the errno of the failed step
    ProgramHandle program;  // the started program; not followed after a failure
};

// Runs `program` (an absolute path) with exactly `arguments` after its name and exactly `environment`
// (NAME=value entries) as its environment, in `workingDirectory` (empty: ours), with /dev/null as its
// standard input and only our standard output and error besides. Returns once the program has replaced
// the forked process or failed to. Thread-safety: any thread; it blocks the caller only for the two forks
// and the program's start. The program's process waits to run it until the handle follows it, so that the
// handle can only be the program's and never a later process that took over its number.
LaunchResult launchDetached(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& workingDirectory, const std::vector<std::string>& environment);

}  // namespace shell
