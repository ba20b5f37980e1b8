// Measures a program from exec to its first painted window under the running X server, from outside:
// it waits for a window of the given size to be mapped and for a probe pixel to take the window's
// background colour. Then it reads the program's peak memory and, optionally (the first run of each),
// its memory 3 s and 15 s after the first paint, its CPU use from 3 s on for IDLE_SECONDS, and its CPU
// use once nothing of the start has been left running (from 45 s on, after the title's opening music).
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
    double ms = -1;
    long peakKiB = -1;
    double idleCpuPercent = -1;   // from 3 s after the first paint
    double quietCpuPercent = -1;  // from 45 s after it
    Memory at[3];                 // at the first paint, 3 s and 15 s after it
};

constexpr double kReadings[3] = {0, 3, 15};
constexpr double kQuietFrom = 45;

Sample runOnce(Display* d, int width, int height, unsigned long rgb, double idleSeconds, char** argv)
{
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv);
        _exit(127);
    }
    Sample s;
    Clock::time_point paint;
    for (;;) {
        Window w = findWindow(d, width, height);
        if (w && painted(d, w, rgb)) {
            paint = Clock::now();
            s.ms = std::chrono::duration<double, std::milli>(paint - start).count();
            break;
        }
        if (Clock::now() - start > std::chrono::seconds(20)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    s.peakKiB = peakRssKiB(pid);
    s.at[0] = memoryOf(pid);
    if (idleSeconds > 0) {
        const auto after = [&](double seconds) {
            std::this_thread::sleep_until(
                paint + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
        };
        const auto cpuOver = [&](double from, double seconds) {
            after(from);
            const double before = cpuSeconds(pid);
            after(from + seconds);
            return 100.0 * (cpuSeconds(pid) - before) / seconds;
        };
        after(kReadings[1]);
        s.at[1] = memoryOf(pid);
        // While the title blinks: after start-up's own work (the screens' warm-up) is done.
        s.idleCpuPercent = cpuOver(kReadings[1], std::min(idleSeconds, kReadings[2] - kReadings[1]));
        after(kReadings[2]);
        s.at[2] = memoryOf(pid);
        s.quietCpuPercent = cpuOver(kQuietFrom, idleSeconds);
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
    std::printf("\n");
    if (idle <= 0) return;
    const Sample& first = p.samples.front();
    for (int i = 0; i < 3; ++i) {
        const Memory& m = first.at[i];
        std::printf("  %2.0f s after the first paint: peak RSS %.1f MiB; now anonymous %.1f, file-backed %.1f, shared "
                    "%.1f MiB\n",
                    kReadings[i], m.peakKiB / 1024.0, m.anonKiB / 1024.0, m.fileKiB / 1024.0, m.shmemKiB / 1024.0);
    }
    std::printf(
        "  CPU %.2f %% of one core over %.0f s from 3 s after the first paint, %.2f %% over %.0f s from %.0f s\n",
        first.idleCpuPercent, std::min(idle, kReadings[2] - kReadings[1]), first.quietCpuPercent, idle, kQuietFrom);
}

// The second program against the first, reading by reading, from each one's first run.
void compare(const Program& bare, const Program& game)
{
    const Sample& b = bare.samples.front();
    const Sample& g = game.samples.front();
    for (int i = 0; i < 3; ++i) {
        std::printf("  %2.0f s: peak RSS +%.1f MiB over the first (anonymous %+.1f, file-backed %+.1f, shared %+.1f)\n",
                    kReadings[i], (g.at[i].peakKiB - b.at[i].peakKiB) / 1024.0,
                    (g.at[i].anonKiB - b.at[i].anonKiB) / 1024.0, (g.at[i].fileKiB - b.at[i].fileKiB) / 1024.0,
                    (g.at[i].shmemKiB - b.at[i].shmemKiB) / 1024.0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 7 || std::strcmp(argv[5], "--") != 0) {
        std::fprintf(stderr,
                     "usage: startup_bench WxH RRGGBB RUNS IDLE_SECONDS -- PROGRAM [ARGS...] [-- PROGRAM [ARGS...]]\n"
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
        for (Program& p : programs)
            p.samples.push_back(runOnce(d, width, height, rgb, i == 0 ? idle : 0, p.argv.data()));
    for (Program& p : programs) report(p, idle);
    if (programs.size() == 2) {
        std::printf("%s / %s: %.2f\n", programs[1].argv[0], programs[0].argv[0],
                    programs[1].median / programs[0].median);
        if (idle > 0) compare(programs[0], programs[1]);
    }
    XCloseDisplay(d);
    return 0;
}
