// Measures a program from exec to its first painted window under the running X server, from outside:
// it waits for a window of the given size to be mapped and for a probe pixel to take the window's
// background colour. Then it reads the program's peak memory and, optionally, its CPU use while idle.
//
// usage: startup_bench WIDTHxHEIGHT RRGGBB RUNS IDLE_SECONDS -- PROGRAM [ARGS...]

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double ms;
    long peakKiB;
    double idleCpuPercent;
};

long peakRssKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Finds a mapped top-level window of the wanted size and returns it, or 0.
Window findWindow(Display* d, int width, int height)
{
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.width == width
                && a.height == height)
                found = children[i];
        }
        XFree(children);
    }
    return found;
}

bool painted(Display* d, Window w, unsigned long rgb)
{
    XImage* image = XGetImage(d, w, 2, 2, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel == rgb;
}

Sample runOnce(Display* d, int width, int height, unsigned long rgb, double idleSeconds, char** argv)
{
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv);
        _exit(127);
    }
    Sample s{-1, -1, -1};
    for (;;) {
        Window w = findWindow(d, width, height);
        if (w && painted(d, w, rgb)) {
            s.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        if (Clock::now() - start > std::chrono::seconds(20)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    s.peakKiB = peakRssKiB(pid);
    if (idleSeconds > 0) {
        const double before = cpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
        s.idleCpuPercent = 100.0 * (cpuSeconds(pid) - before) / idleSeconds;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 7 || std::strcmp(argv[5], "--") != 0) {
        std::fprintf(stderr, "usage: startup_bench WxH RRGGBB RUNS IDLE_SECONDS -- PROGRAM [ARGS...]\n");
        return 2;
    }
    int width = 0, height = 0;
    std::sscanf(argv[1], "%dx%d", &width, &height);
    const unsigned long rgb = std::strtoul(argv[2], nullptr, 16);
    const int runs = std::atoi(argv[3]);
    const double idle = std::atof(argv[4]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "startup_bench: no X display\n");
        return 1;
    }
    std::vector<Sample> samples;
    for (int i = 0; i < runs; ++i) samples.push_back(runOnce(d, width, height, rgb, i == 0 ? idle : 0, argv + 6));
    std::vector<double> times;
    long peak = 0;
    for (const Sample& s : samples) {
        times.push_back(s.ms);
        peak = std::max(peak, s.peakKiB);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s: median %.1f ms (min %.1f, max %.1f) over %d runs, peak RSS %.1f MiB", argv[6],
                times[times.size() / 2], times.front(), times.back(), runs, peak / 1024.0);
    if (idle > 0) std::printf(", idle CPU %.2f %% of one core over %.0f s", samples.front().idleCpuPercent, idle);
    std::printf("\n");
    XCloseDisplay(d);
    return 0;
}
