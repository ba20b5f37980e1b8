// Measures opening a second window from outside: starts the program, waits for its first window to be
// painted, clicks a point in it (XTest), and times the click to the first paint of the second window.
// With IDLE_SECONDS, the first run then also reads the program's CPU use over that long from 3 s after
// the second window's paint (the game's level music sounds then) and its memory at the end of it.
// With --at-first-paint, the click comes the moment the first window shows its colour FIRST_RRGGBB (while
// the game still readies its screens), and the time from the program's start to the second window's paint
// is given too.
//
// usage: open_bench [--at-first-paint FIRST_RRGGBB] RUNS X Y WxH RRGGBB [IDLE_SECONDS] -- PROGRAM [ARGS...]
// (X, Y: the click, relative to the first window, which is 669x325; WxH RRGGBB: the second window)

#include "xprobe.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace xprobe;

template <typename Pred>
bool waitFor(Pred pred, Clock::time_point start)
{
    while (!pred()) {
        if (Clock::now() - start > std::chrono::seconds(20)) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    bool atFirstPaint = false;
    unsigned long firstRgb = 0;
    if (argc > 2 && std::strcmp(argv[1], "--at-first-paint") == 0) {
        atFirstPaint = true;
        firstRgb = std::strtoul(argv[2], nullptr, 16);
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    double idle = 0;
    int program = 7;
    if (argc >= 9 && std::strcmp(argv[6], "--") != 0) {
        idle = std::atof(argv[6]);
        program = 8;
    }
    if (argc <= program || std::strcmp(argv[program - 1], "--") != 0) {
        std::fprintf(stderr, "usage: open_bench [--at-first-paint FIRST_RRGGBB] RUNS X Y WxH RRGGBB [IDLE_SECONDS] -- "
                             "PROGRAM [ARGS...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int clickX = std::atoi(argv[2]), clickY = std::atoi(argv[3]);
    int width = 0, height = 0;
    std::sscanf(argv[4], "%dx%d", &width, &height);
    const unsigned long rgb = std::strtoul(argv[5], nullptr, 16);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    // A window may go between being listed and being read (a program's first window, closed by its
    // second): that read fails, and the search goes on, where Xlib's default would end the bench.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    std::vector<double> times, fromStart;
    long peakBefore = 0, peakAfter = 0;
    double cpu = -1;
    Memory settled;
    for (int run = 0; run < runs; ++run) {
        const auto launched = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            execv(argv[program], argv + program);
            _exit(127);
        }
        Window first = 0;
        if (atFirstPaint) {
            waitFor([&] { return (first = findWindow(d, 669, 325)) != 0 && painted(d, first, firstRgb); }, launched);
        } else {
            waitFor([&] { return (first = findWindow(d, 669, 325)) != 0; }, Clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let start-up settle
        }
        peakBefore = std::max(peakBefore, peakRssKiB(pid));
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(d, first, DefaultRootWindow(d), clickX, clickY, &x, &y, &child);
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XSync(d, False);
        const auto start = Clock::now();
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
        Window second = 0;
        if (waitFor([&] { return (second = findWindow(d, width, height)) != 0 && painted(d, second, rgb); }, start)) {
            const auto shown = Clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
            fromStart.push_back(std::chrono::duration<double, std::milli>(shown - launched).count());
        }
        peakAfter = std::max(peakAfter, peakRssKiB(pid));
        if (run == 0 && idle > 0) {
            const auto shown = Clock::now();
            std::this_thread::sleep_until(shown + std::chrono::seconds(3));
            const double before = cpuSeconds(pid);
            std::this_thread::sleep_until(
                shown + std::chrono::seconds(3) +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(idle)));
            cpu = 100.0 * (cpuSeconds(pid) - before) / idle;
            settled = memoryOf(pid);
        }
        stop(pid);
    }
    std::sort(times.begin(), times.end());
    if (times.empty()) {
        std::printf("%s: the second window never appeared\n", argv[program]);
        return 1;
    }
    std::printf("%s: click%s to first paint median %.1f ms (min %.1f, max %.1f) over %zu runs; peak RSS %.1f MiB "
                "before, %.1f MiB after\n",
                argv[program], atFirstPaint ? " at the first window's first paint" : "", times[times.size() / 2],
                times.front(), times.back(), times.size(), peakBefore / 1024.0, peakAfter / 1024.0);
    if (atFirstPaint) std::printf("  start to the second window's first paint: median %.1f ms\n", median(fromStart));
    if (idle > 0) {
        std::printf(
            "  from 3 s after the second window's paint: CPU %.2f %% of one core over %.0f s; then peak RSS %.1f MiB,"
            " anonymous %.1f, file-backed %.1f, shared %.1f MiB\n",
            cpu, idle, settled.peakKiB / 1024.0, settled.anonKiB / 1024.0, settled.fileKiB / 1024.0,
            settled.shmemKiB / 1024.0);
    }
    XCloseDisplay(d);
    return 0;
}
