// Measures a program from exec to its first painted window under the running X server, from outside:
// it waits for a window of the given size to be mapped and for a probe pixel to take the window's
// background colour. Then it reads the program's peak memory and, optionally, its CPU use while idle
// and its peak memory once the start-up work that follows the first paint is done.
//
// usage: startup_bench WIDTHxHEIGHT RRGGBB RUNS IDLE_SECONDS -- PROGRAM [ARGS...] [-- PROGRAM [ARGS...]]

#include "xprobe.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// One program's command line and the runs it got.
struct Program {
    std::vector<char*> argv;  // null-terminated
    std::vector<Sample> samples;
    double median = 0;
};

void report(Program& p, double idle)
{
    std::vector<double> times;
    long peak = 0;
    for (const Sample& s : p.samples) {
        times.push_back(s.ms);
        peak = std::max(peak, s.peakKiB);
    }
    std::sort(times.begin(), times.end());
    p.median = times[times.size() / 2];
    std::printf("%s: median %.1f ms (min %.1f, max %.1f) over %zu runs, peak RSS %.1f MiB", p.argv[0], p.median,
                times.front(), times.back(), times.size(), peak / 1024.0);
    if (idle > 0)
        std::printf(", CPU %.2f %% of one core over %.0f s from 3 s after the first paint, peak RSS by then %.1f MiB",
                    p.samples.front().idleCpuPercent, idle, p.samples.front().settledPeakKiB / 1024.0);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 7 || std::strcmp(argv[5], "--") != 0) {
        std::fprintf(stderr, "usage: startup_bench WxH RRGGBB RUNS IDLE_SECONDS -- PROGRAM [ARGS...] [-- PROGRAM [ARGS...]]\n"
                             "  with two programs their runs alternate, so that both meet the same machine state,\n"
                             "  and the second one's median is also given as a multiple of the first one's\n");
        return 2;
    }
    int width = 0, height = 0;
    std::sscanf(argv[1], "%dx%d", &width, &height);
    const unsigned long rgb = std::strtoul(argv[2], nullptr, 16);
    const int runs = std::atoi(argv[3]);
    const double idle = std::atof(argv[4]);
    std::vector<Program> programs(1);
    for (int i = 6; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            programs.emplace_back();
            continue;
        }
        programs.back().argv.push_back(argv[i]);
    }
    for (Program& p : programs) {
        if (p.argv.empty()) {
            std::fprintf(stderr, "startup_bench: a program is missing after --\n");
            return 2;
        }
        p.argv.push_back(nullptr);
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "startup_bench: no X display\n");
        return 1;
    }
    for (int i = 0; i < runs; ++i)
        for (Program& p : programs) p.samples.push_back(runOnce(d, width, height, rgb, i == 0 ? idle : 0, p.argv.data()));
    for (Program& p : programs) report(p, idle);
    if (programs.size() == 2)
        std::printf("%s / %s: %.2f\n", programs[1].argv[0], programs[0].argv[0], programs[1].median / programs[0].median);
    XCloseDisplay(d);
    return 0;
}
