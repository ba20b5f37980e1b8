// Stands in for the desktop's opener in the shell tests: it writes down how it was started (arguments,
// environment, folder, process, signals, descriptors) and exits; while a file "hold" lies beside the program
// file, it stays running after the record (a minute at most), as an opener does while it waits for a viewer.
//
// The record goes to records/<pid>.call beside the program file, as NUL-separated name and value pairs,
// so that every byte of every argument survives; it appears at once, by a rename, when complete.

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string linkTarget(const std::string& link)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    return length < 0 ? std::string("?") : std::string(buffer, static_cast<size_t>(length));
}

// The line "Name:\tvalue" of /proc/self/status.
std::string statusLine(const char* name)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(name) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        const size_t start = line.find_first_not_of(" \t", prefix.size());
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv)
{
    std::string record;
    const auto field = [&record](const char* name, const std::string& value) {
        record.append(name).push_back('\0');
        record.append(value).push_back('\0');
    };
    for (int i = 1; i < argc; ++i) field("arg", argv[i]);
    for (char** entry = environ; *entry != nullptr; ++entry) field("env", *entry);
    char cwd[PATH_MAX];
    field("cwd", ::getcwd(cwd, sizeof cwd) ? cwd : "?");
    field("pid", std::to_string(::getpid()));
    field("ppid", std::to_string(::getppid()));
    field("sid", std::to_string(::getsid(0)));
    field("sigign", statusLine("SigIgn"));
    field("sigblk", statusLine("SigBlk"));
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(fds);
        while (const dirent* entry = ::readdir(fds)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
            field("fd", std::string(entry->d_name) + "=" + linkTarget(std::string("/proc/self/fd/") + entry->d_name));
        }
        ::closedir(fds);
    }

    const std::string self = linkTarget("/proc/self/exe");
    const std::string records = self.substr(0, self.rfind('/')) + "/records/";
    const std::string name = records + std::to_string(::getpid());
    {
        std::ofstream out(name + ".part", std::ios::binary);
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
        if (!out) return 1;
    }
    if (std::rename((name + ".part").c_str(), (name + ".call").c_str()) != 0) return 1;
    const std::string hold = self.substr(0, self.rfind('/')) + "/hold";
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (::access(hold.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0;
}
