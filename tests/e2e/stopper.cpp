// Plays a roulette round as a quick-eyed player would: watches the two hand displays of a game screen
// straight from the X server and presses the Stop button at the first moment the player's hand beats the
// computer's. Boxes are in pixels inside the window: left top width height.
//
//   e2e_stopper WINDOW PLAYER-BOX CPU-BOX PRESS-X PRESS-Y TIMEOUT-MS
//
// Prints the two hands it pressed on and exits 0; exits 1 when the moment did not come in time, 2 when the
// window could not be read.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

enum class Hand { Rock, Scissors, Paper };
constexpr std::array<const char*, 3> kHandNames{"rock", "scissors", "paper"};

struct Rgb {
    int r, g, b;
};

// The fill colours that tell the hand pictures apart: the red fist, the yellow-green and the light blue hand.
constexpr std::array<Rgb, 3> kHandColours{{{240, 58, 50}, {180, 220, 60}, {166, 212, 250}}};
constexpr int kTolerance = 32;

struct Box {
    int left, top, width, height;
};

bool beats(Hand a, Hand b)
{
    return (a == Hand::Rock && b == Hand::Scissors) || (a == Hand::Scissors && b == Hand::Paper) ||
           (a == Hand::Paper && b == Hand::Rock);
}

bool g_readFailed = false;
int onError(Display*, XErrorEvent*)
{
    g_readFailed = true;
    return 0;
}

// The hand a display shows: the hand colour that covers the most of the box, if it covers a fair part.
std::optional<Hand> handIn(Display* display, ::Window window, Box box)
{
    XImage* image = XGetImage(display, window, box.left, box.top, static_cast<unsigned>(box.width),
                              static_cast<unsigned>(box.height), AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image) {
        g_readFailed = true;
        return std::nullopt;
    }
    std::array<long, 3> counts{};
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const Rgb c{static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                        static_cast<int>(pixel & 0xff)};
            for (size_t h = 0; h < kHandColours.size(); ++h) {
                const Rgb& k = kHandColours[h];
                if (std::abs(c.r - k.r) <= kTolerance && std::abs(c.g - k.g) <= kTolerance &&
                    std::abs(c.b - k.b) <= kTolerance)
                    ++counts[h];
            }
        }
    }
    XDestroyImage(image);
    size_t best = 0;
    for (size_t h = 1; h < counts.size(); ++h)
        if (counts[h] > counts[best]) best = h;
    if (counts[best] * 50 < static_cast<long>(box.width) * box.height) return std::nullopt;
    return static_cast<Hand>(best);
}

Box boxArgument(char** argv)
{
    return {std::atoi(argv[0]), std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 13) {
        std::fprintf(stderr, "usage: e2e_stopper WINDOW PLAYER-BOX CPU-BOX PRESS-X PRESS-Y TIMEOUT-MS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "e2e_stopper: cannot open display\n");
        return 2;
    }
    XSetErrorHandler(onError);
    const ::Window window = static_cast<::Window>(std::strtoul(argv[1], nullptr, 0));
    const Box player = boxArgument(argv + 2);
    const Box cpu = boxArgument(argv + 6);
    const int pressX = std::atoi(argv[10]);
    const int pressY = std::atoi(argv[11]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[12]));

    while (std::chrono::steady_clock::now() < deadline) {
        const std::optional<Hand> mine = handIn(display, window, player);
        const std::optional<Hand> theirs = handIn(display, window, cpu);
        if (g_readFailed) {
            std::fprintf(stderr, "e2e_stopper: window %s cannot be read\n", argv[1]);
            return 2;
        }
        if (mine && theirs && beats(*mine, *theirs)) {
            int rootX = 0, rootY = 0;
            ::Window child = 0;
            XTranslateCoordinates(display, window, DefaultRootWindow(display), pressX, pressY, &rootX, &rootY, &child);
            XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
            XSync(display, False);
            std::printf("%s %s\n", kHandNames[static_cast<size_t>(*mine)], kHandNames[static_cast<size_t>(*theirs)]);
            XCloseDisplay(display);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    XCloseDisplay(display);
    return 1;
}
