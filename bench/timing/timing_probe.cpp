// Times a program's steps from outside, by the pixels of its window on the X server, read through shared
// memory at a fraction of a millisecond each:
//
//   timing_probe steps WINDOW LEFT TOP WIDTH HEIGHT COUNT EXPECTED-MS TOLERANCE-MS
//     waits for the box's pixels to change (a roulette's start), then times the COUNT steps that follow
//     from the next change on; exits 1 when a step comes more than TOLERANCE-MS off its due time on a
//     grid of EXPECTED-MS (a drifting timer leaves the grid, one late repaint is one step off it).
//   timing_probe rise WINDOW LEFT TOP WIDTH HEIGHT SECONDS MIN-PX-PER-S
//     follows the top edge of whatever is not black in the box (the ending roll's moving line) for
//     SECONDS, counts its speed while the line is wholly inside the box and the time between its moves;
//     exits 1 when it rises slower than MIN-PX-PER-S.
//
// Exits 2 when the window cannot be read or nothing moved in time.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(t - start).count();
}

bool g_failed = false;
int onError(Display*, XErrorEvent*)
{
    g_failed = true;
    return 0;
}

// One box of a window, read again and again into the same shared-memory image.
class BoxReader {
public:
    BoxReader(Display* display, ::Window window, int left, int top, int width, int height)
        : m_display(display),
          m_window(window),
          m_left(left),
          m_top(top)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) return;
        m_image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                                  &m_shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!m_image) return;
        m_shm.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(m_image->bytes_per_line) * m_image->height, IPC_CREAT | 0600);
        if (m_shm.shmid < 0) return;
        m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        if (!XShmAttach(display, &m_shm)) return;
        XSync(display, False);
        shmctl(m_shm.shmid, IPC_RMID, nullptr);  // gone once both sides detach
        m_ready = !g_failed;
    }
    BoxReader(const BoxReader&) = delete;
    BoxReader& operator=(const BoxReader&) = delete;
    ~BoxReader()
    {
        if (m_ready) XShmDetach(m_display, &m_shm);
        if (m_shm.shmaddr) shmdt(m_shm.shmaddr);
        if (m_image) {
            m_image->data = nullptr;
            XDestroyImage(m_image);
        }
    }

    bool ready() const { return m_ready; }
    bool read() { return XShmGetImage(m_display, m_window, m_image, m_left, m_top, AllPlanes) && !g_failed; }
    int width() const { return m_image->width; }
    int height() const { return m_image->height; }
    std::uint32_t pixel(int x, int y) const
    {
        if (m_image->bits_per_pixel != 32) return static_cast<std::uint32_t>(XGetPixel(m_image, x, y)) & 0xffffffu;
        std::uint32_t value;
        std::memcpy(&value,
                    m_image->data + static_cast<size_t>(y) * m_image->bytes_per_line + 4 * static_cast<size_t>(x),
                    sizeof value);
        return value & 0xffffffu;
    }
    std::uint64_t hash() const
    {
        std::uint64_t h = 1469598103934665603ull;
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_image->data);
        const size_t size = static_cast<size_t>(m_image->bytes_per_line) * m_image->height;
        for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
        return h;
    }

private:
    Display* m_display;
    ::Window m_window;
    int m_left, m_top;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_shm{};
    bool m_ready = false;
};

void pause() { std::this_thread::sleep_for(std::chrono::microseconds(100)); }

int timeSteps(BoxReader& box, int count, double expected, double tolerance)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(expected * (count + 4) + 10000));
    if (!box.read()) return 2;
    std::uint64_t last = box.hash();
    // The first change is the roulette's start, which shows a hand of its own: its first step may show
    // the same one. The steps are timed from the second change on.
    std::vector<Clock::time_point> changes;
    while (static_cast<int>(changes.size()) < count + 2) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "timing_probe: only %zu changes came\n", changes.size());
            return 2;
        }
        if (!box.read()) return 2;
        const Clock::time_point seen = Clock::now();
        const std::uint64_t h = box.hash();
        if (h != last) {
            changes.push_back(seen);
            last = h;
        }
        pause();
    }
    std::string lengths;
    double shortest = 1e9, longest = 0;
    for (size_t i = 2; i < changes.size(); ++i) {
        const double ms = msSince(changes[i - 1], changes[i]);
        lengths += (i > 2 ? " " : "") + std::to_string(std::lround(ms * 10));
        shortest = std::min(shortest, ms);
        longest = std::max(longest, ms);
    }
    // Each step against its due time on a grid of EXPECTED-MS, laid where the steps' median puts it: a
    // timer that drifts leaves the grid step by step, one late repaint is one step off it.
    std::vector<double> offsets;
    for (size_t i = 1; i < changes.size(); ++i)
        offsets.push_back(msSince(changes[1], changes[i]) - expected * static_cast<double>(i - 1));
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    const double anchor = sorted[sorted.size() / 2];
    double earliest = 0, latest = 0;
    int within = 0;
    for (double& offset : offsets) {
        offset -= anchor;
        earliest = std::min(earliest, offset);
        latest = std::max(latest, offset);
        if (std::abs(offset) <= tolerance) ++within;
    }
    const double mean = msSince(changes[1], changes.back()) / count;
    std::printf("steps (0.1 ms): %s\n", lengths.c_str());
    std::printf("%d steps of %.0f ms: mean %.2f ms, shortest %.2f, longest %.2f; each against its due time: "
                "%+.2f to %+.2f ms, %d of %zu within %.1f\n",
                count, expected, mean, shortest, longest, earliest, latest, within, offsets.size(), tolerance);
    return -earliest <= tolerance && latest <= tolerance ? 0 : 1;
}

// The first and last rows of the box that hold anything but black, or -1 when there is none.
std::pair<int, int> inkRows(const BoxReader& box)
{
    int first = -1, last = -1;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            if (box.pixel(x, y) != 0) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

int timeRise(BoxReader& box, double seconds, double minSpeed)
{
    const Clock::time_point start = Clock::now();
    const auto end = start + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    // Moves of the top edge while the line is wholly inside: (time, top row), one run per line.
    struct Move {
        double ms;
        int top;
    };
    std::vector<std::vector<Move>> runs(1);
    int lastTop = -2;
    while (Clock::now() < end) {
        if (!box.read()) return 2;
        const double ms = msSince(start, Clock::now());
        const auto [top, bottom] = inkRows(box);
        const bool inside = top > 0 && bottom < box.height() - 1;
        if (top != lastTop) {
            if (!inside || (lastTop >= 0 && top > lastTop)) {
                if (!runs.back().empty()) runs.emplace_back();
            } else {
                runs.back().push_back({ms, top});
            }
            lastTop = top;
        }
        pause();
    }
    double risenPx = 0, spanMs = 0;
    int moves = 0;
    for (const std::vector<Move>& run : runs) {
        if (run.size() < 10) continue;
        risenPx += run.front().top - run.back().top;
        spanMs += run.back().ms - run.front().ms;
        moves += static_cast<int>(run.size()) - 1;
    }
    if (moves == 0 || spanMs <= 0) {
        std::fprintf(stderr, "timing_probe: nothing rose in the box\n");
        return 2;
    }
    const double speed = risenPx / spanMs * 1000;
    std::printf("rise: %.0f px in %.0f ms over %d moves: %.1f px/s, one move every %.2f ms (at least %.1f px/s "
                "allowed)\n",
                risenPx, spanMs, moves, speed, spanMs / moves, minSpeed);
    return speed >= minSpeed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool steps = argc == 10 && std::strcmp(argv[1], "steps") == 0;
    const bool rise = argc == 9 && std::strcmp(argv[1], "rise") == 0;
    if (!steps && !rise) {
        std::fprintf(stderr, "usage: timing_probe steps WINDOW LEFT TOP WIDTH HEIGHT COUNT EXPECTED-MS TOLERANCE-MS\n"
                             "       timing_probe rise WINDOW LEFT TOP WIDTH HEIGHT SECONDS MIN-PX-PER-S\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "timing_probe: no X server with shared memory\n");
        return 2;
    }
    XSetErrorHandler(onError);
    const auto window = static_cast<::Window>(std::strtoul(argv[2], nullptr, 0));
    int status = 2;
    {
        BoxReader box(display, window, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
        if (!box.ready()) {
            std::fprintf(stderr, "timing_probe: window %s cannot be read\n", argv[2]);
        } else if (steps) {
            status = timeSteps(box, std::atoi(argv[7]), std::atof(argv[8]), std::atof(argv[9]));
        } else {
            status = timeRise(box, std::atof(argv[7]), std::atof(argv[8]));
        }
    }
    XCloseDisplay(display);
    return status;
}
