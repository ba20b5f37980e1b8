#pragma once
// Starts a program that outlives us and is no child of ours: two forks, no shell, a clean set of inherited
// file descriptors, an environment given by the caller, and an exact report of why a start failed.

#include <string>
#include <vector>

namespace shell {

// Where a start failed.
enum class LaunchStage { None, WorkingDirectory, Execute };

struct LaunchResult {
    bool started = false;
    LaunchStage stage = LaunchStage::None;
    int error = 0;  // the errno of the failed step
};

// Runs `program` (an absolute path) with exactly `arguments` after its name and exactly `environment`
// (NAME=value entries) as its environment, in `workingDirectory` (empty: ours), with /dev/null as its
// standard input and only our standard output and error besides. Returns once the program has replaced
// the forked process or failed to. Thread-safety: any thread; it blocks the caller only for the two forks
// and the program's start.
LaunchResult launchDetached(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& workingDirectory, const std::vector<std::string>& environment);

}  // namespace shell
