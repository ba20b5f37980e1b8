// Opens the Normal screen from the title and closes it again, 400 times, each time painted and played into
// its first round, and prints the process's anonymous memory (RssAnon) after 0, 50, 150 and 400 openings.
// What the screens draw should be cached once per look: the growth from 50 to 400 openings stays within
// 1 MiB, and from 0 to 400 within 3 MiB (the exit status says whether it did).
//
// usage: openings_bench [OPENINGS]   (QT_QPA_PLATFORM chooses the platform; offscreen when unset)

#include "media/Interpreter.h"
#include "platform/Fonts.h"
#include "round/Board.h"
#include "screens/Navigation.h"
#include "screens/WarmUp.h"
#include "startup/ProcessEnvironment.h"
#include "testing/ScriptedRandom.h"
#include "testing/VirtualClock.h"

#include <QApplication>
#include <QStyleFactory>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

class SilentInterpreter final : public media::Interpreter {
public:
    int send(std::string_view) override { return 0; }
};

// Counts the paint events a window itself receives.
class PaintCount final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// The RssAnon line of /proc/self/status, in KiB; -1 if there is none.
long anonymousKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
    return -1;
}

// Runs the event loop's pending work until `done` holds, at most a bounded number of passes.
template <typename Done>
bool settle(Done done)
{
    for (int pass = 0; pass < 200; ++pass) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done()) return true;
    }
    return false;
}

// Far enough into a round that the count-in has run and the hand buttons wait for a pick.
constexpr int kIntoTheRoundMs = 2400;

}  // namespace

int main(int argc, char* argv[])
{
    // As the program does, and before anything starts a thread.
    startup::prepareProcessEnvironment({{}, {{"QT_QPA_PLATFORM", "offscreen"}}});
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setQuitOnLastWindowClosed(false);
    platform::installFontSubstitutions();
    const int openings = argc > 1 ? std::max(150, std::atoi(argv[1])) : 400;

    SilentInterpreter silent;
    media::installInterpreter(&silent);
    platform::VirtualClock clock;
    platform::ScriptedRandom random;
    game::round::LevelCounters counters{};
    bool titleShown = false;
    int failures = 0;
    {
        game::screens::Navigation nav(clock, random, counters);
        nav.setOnTitleShown([&] { titleShown = true; });
        nav.start();
        // The title's first paint, and the warm-up that follows it, as in the program.
        if (!settle([&] { return titleShown; })) {
            std::fprintf(stderr, "the title never painted\n");
            return 1;
        }
        settle([] { return false; });

        const std::array<int, 4> marks = {0, 50, 150, openings};
        std::vector<long> readings;
        PaintCount paints;
        for (int opened = 0;; ++opened) {
            if (opened == marks[readings.size()]) {
                readings.push_back(anonymousKiB());
                std::printf("after %3d openings: RssAnon %6.2f MiB\n", opened, readings.back() / 1024.0);
                std::fflush(stdout);
                if (readings.size() == marks.size()) break;
            }
            nav.title().command(game::Level::Normal).click();
            game::screens::GameScreen* screen = nav.gameScreen();
            if (!screen) {
                std::fprintf(stderr, "opening %d: the Normal screen did not open\n", opened + 1);
                return 1;
            }
            paints.count = 0;
            screen->window().installEventFilter(&paints);
            if (!settle([&] { return paints.count > 0; })) ++failures;
            screen->board().go->click();
            clock.advance(kIntoTheRoundMs);
            settle([] { return false; });
            screen->window().close();
            if (!settle([&] { return nav.gameScreen() == nullptr && nav.title().window().isVisible(); })) ++failures;
            nav.discardClosed();
        }

        const double early = (readings[3] - readings[1]) / 1024.0;
        const double whole = (readings[3] - readings[0]) / 1024.0;
        std::printf("platform %s: growth %.2f MiB from 50 to %d openings (at most 1), %.2f MiB from 0 (at most 3); "
                    "%d openings not painted or not closed\n",
                    qPrintable(QGuiApplication::platformName()), early, openings, whole, failures);
        if (early > 1.0 || whole > 3.0) failures = failures == 0 ? 1 : failures;
    }
    media::installInterpreter(nullptr);
    return failures == 0 ? 0 : 1;
}
