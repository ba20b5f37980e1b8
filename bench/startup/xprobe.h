#pragma once
// Watching another program's windows from outside: finding a mapped window by size, probing a pixel,
// and reading the program's peak memory and CPU time from /proc.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xprobe {

inline long peakRssKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// The program's memory now, split the way the kernel counts it: anonymous pages (heap, stacks), pages of
// mapped files (libraries, fonts), shared memory; and the peak of the total so far.
struct Memory {
    long peakKiB = -1;
    long anonKiB = -1;
    long fileKiB = -1;
    long shmemKiB = -1;
};

inline Memory memoryOf(pid_t pid)
{
    Memory m;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const auto field = [&](const char* name, long& into) {
        const std::size_t length = std::char_traits<char>::length(name);
        if (line.compare(0, length, name) == 0) into = std::strtol(line.c_str() + length, nullptr, 10);
    };
    while (std::getline(status, line)) {
        field("VmHWM:", m.peakKiB);
        field("RssAnon:", m.anonKiB);
        field("RssFile:", m.fileKiB);
        field("RssShmem:", m.shmemKiB);
    }
    return m;
}

// CPU time of the whole process so far, to the nanosecond: the sum of its living threads' run times
// (the scheduler's own account, not the 10 ms ticks of /proc/PID/stat). Threads that have ended are not
// counted, so take both readings of a difference while the same threads run.
inline double cpuSeconds(pid_t pid)
{
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    unsigned long long ns = 0;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long running = 0;
        if (schedstat >> running) ns += running;
    }
    return static_cast<double>(ns) / 1e9;
}

// Finds a mapped top-level window of the wanted size and returns it, or 0.
inline Window findWindow(Display* d, int width, int height)
{
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.width == width &&
                a.height == height)
                found = children[i];
        }
        XFree(children);
    }
    return found;
}

inline bool painted(Display* d, Window w, unsigned long rgb)
{
    XImage* image = XGetImage(d, w, 2, 2, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel == rgb;
}

// Ends the program: a polite request first, then no choice.
inline void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace xprobe
