// Measures a program from exec to its first painted window under the running X server, from outside:
// it waits for a window of the given size to be mapped and for a probe pixel to take the window's
// background colour. Then it reads the program's peak memory and, optionally, its CPU use while idle
// and its peak memory once the start-up work that follows the first paint is done.
//
// usage: startup_bench WIDTHxHEIGHT RRGGBB RUNS IDLE_SECONDS -- PROGRAM [ARGS...]

#include "xprobe.h"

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
using namespace xprobe;

struct Sample {
    double ms;
    long peakKiB;
    double idleCpuPercent;
    long settledPeakKiB;  // after the idle window: the sound output and the soundfont are loaded by then
};

Sample runOnce(Display* d, int width, int height, unsigned long rgb, double idleSeconds, char** argv)
{
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv);
        _exit(127);
    }
    Sample s{-1, -1, -1, -1};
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
        // While the title blinks: after start-up's own work (the soundfont, the screens' warm-up) is done.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double before = cpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
        s.idleCpuPercent = 100.0 * (cpuSeconds(pid) - before) / idleSeconds;
        s.settledPeakKiB = peakRssKiB(pid);
    }
    stop(pid);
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
    if (idle > 0)
        std::printf(", CPU %.2f %% of one core over %.0f s from 3 s after the first paint, peak RSS by then %.1f MiB",
                    samples.front().idleCpuPercent, idle, samples.front().settledPeakKiB / 1024.0);
    std::printf("\n");
    XCloseDisplay(d);
    return 0;
}
