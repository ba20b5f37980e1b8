// Measures one tick of the ending roll on a real Strongest screen: the tick handler that moves a line, and
// the repaint that follows, to the pixels flushed. It also checks that each repaint covers only the moved
// line's old and new places.
//
// usage: ending_bench [TICKS]   (QT_QPA_PLATFORM chooses the platform; offscreen when unset)

#include "media/Interpreter.h"
#include "platform/Fonts.h"
#include "round/EndingRoll.h"
#include "round/LevelRules.h"
#include "screens/Design.h"
#include "screens/GameScreen.h"
#include "startup/ProcessEnvironment.h"
#include "testing/ScriptedRandom.h"
#include "testing/VirtualClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QStyleFactory>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Drives one GameScreen with a clock the program advances itself, so ticks run back to back
// instead of at the roll's real pace. A score label is set to start the roll, and the loop then
// advances the clock by one interval per round and lets Qt handle the events that follow.
// PaintWatch gathers what was painted in that round, and percentile condenses the collected times.
// The media interpreter installed here drops its commands and answers 0, so no media work enters
// the times.
class SilentInterpreter final : public media::Interpreter {
public:
    int send(std::string_view) override { return 0; }
};

// Collects the region of every paint event of the window and counts the children's paint events.
class PaintWatch final : public QObject {
public:
    // The search for children is recursive but happens once, so a widget added to the window later
    // is not counted. The watched window must outlive this object, which keeps a reference to it.
    explicit PaintWatch(QWidget& window) : m_window(window)
    {
        window.installEventFilter(this);
        for (QWidget* child : window.findChildren<QWidget*>()) child->installEventFilter(this);
    }
    // Call before each tick; otherwise the region and count carry over from earlier ticks.
    void reset()
    {
        m_region = QRegion();
        m_childPaints = 0;
    }
    const QRegion& region() const { return m_region; }
    int childPaints() const { return m_childPaints; }

protected:
    // Paint events of the window add to one region, while those of other watched widgets are only
    // counted. Returning false passes the event on, so the painting being measured still takes
    // place.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (watched == &m_window)
                m_region += static_cast<QPaintEvent*>(event)->region();
            else
                ++m_childPaints;
        }
        return false;
    }

private:
    QWidget& m_window;
    QRegion m_region;
    int m_childPaints = 0;
};

// Takes a copy, so the caller's samples stay in tick order. The rank is cut down to a whole index:
// with 3000 samples, p 0.99 gives 2969.01 and picks index 2969. The samples must not be empty.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char* argv[])
{
    // As the program does, and before anything starts a thread.
    startup::prepareProcessEnvironment({{}, {{"QT_QPA_PLATFORM", "offscreen"}}});
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    platform::installFontSubstitutions();
    // Text that is not a number becomes 0 and is raised to 10, so the percentiles and averages
    // below have samples.
    const int ticks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 3000;

    SilentInterpreter silent;
    media::installInterpreter(&silent);
    platform::VirtualClock clock;
    platform::ScriptedRandom random;
    game::round::RouletteCounters counters;
    game::screens::GameScreen screen(game::screens::gameDesign(game::Level::Strongest), clock, random, counters, {});
    game::round::Board& board = screen.board();
    screen.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

    // The player's fifth point: the score check clears the board and starts the roll.
    board.ten[2]->setText(QStringLiteral("5"));
    QCoreApplication::processEvents();
    if (!board.endingT->enabled()) {
        std::fprintf(stderr, "the ending did not start\n");
        return 1;
    }
    // Lets the repaints caused by the start of the roll finish before watching begins, or they
    // would count towards the first tick.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

    PaintWatch watch(screen.window());
    game::round::EndingRoll& roll = *screen.endingRoll();
    std::vector<double> handlerMs, repaintMs;
    long paintedArea = 0;
    int outside = 0, unpainted = 0, childPaints = 0;
    QElapsedTimer timer;
    for (int n = 0; n < ticks; ++n) {
        // Chosen before the clock moves, so that the old place belongs to the line this tick will
        // move. A count of 25 selects index 3.
        platform::Label& line = *board.endme[static_cast<size_t>(roll.endingCount() % 11)];
        const QRect before = line.geometry();
        watch.reset();
        timer.start();
        clock.advance(game::round::kEndingMs);
        const qint64 afterTick = timer.nsecsElapsed();
        // Widget updates requested by the handler are painted here, which is why the time is split
        // just before this call.
        QCoreApplication::processEvents();
        const qint64 afterPaint = timer.nsecsElapsed();
        handlerMs.push_back(static_cast<double>(afterTick) / 1e6);
        repaintMs.push_back(static_cast<double>(afterPaint - afterTick) / 1e6);

        const QRegion moved = QRegion(before) + QRegion(line.geometry());
        const QRegion painted = watch.region();
        if (painted.isEmpty()) ++unpainted;
        // One pixel outside the two places is enough to count the tick. A tick without any repaint
        // passes this test and shows up in the other counter.
        if (!(painted - moved).isEmpty()) ++outside;
        // The rectangles of a QRegion do not overlap, so their areas add up without counting a
        // pixel twice.
        for (const QRect& r : painted) paintedArea += static_cast<long>(r.width()) * r.height();
        childPaints += watch.childPaints();
    }

    std::vector<double> total(handlerMs.size());
    // Summed tick by tick, because medians do not add: handler times 1, 2, 9 with repaints 9, 2, 1
    // have medians of 2 each, yet the totals 10, 4, 10 have a median of 10.
    for (size_t i = 0; i < total.size(); ++i) total[i] = handlerMs[i] + repaintMs[i];
    const QSize size = screen.window().size();
    std::printf("platform %s, %d ticks, window %dx%d\n", qPrintable(QGuiApplication::platformName()), ticks,
                size.width(), size.height());
    std::printf("per tick (ms): handler median %.4f p99 %.4f; repaint median %.3f p99 %.3f; "
                "total median %.3f p99 %.3f max %.3f\n",
                percentile(handlerMs, 0.5), percentile(handlerMs, 0.99), percentile(repaintMs, 0.5),
                percentile(repaintMs, 0.99), percentile(total, 0.5), percentile(total, 0.99), percentile(total, 1.0));
    std::printf("repainted area per tick: %.0f px (%.2f %% of the window); ticks painting outside the moved "
                "line's old and new places: %d; ticks with no repaint: %d; child paints per tick: %.2f\n",
                static_cast<double>(paintedArea) / ticks,
                100.0 * static_cast<double>(paintedArea) / ticks / (size.width() * size.height()), outside, unpainted,
                static_cast<double>(childPaints) / ticks);
    board.endingT->setEnabled(false);
    // The installed interpreter is a local of this function, so it is withdrawn before it goes out
    // of scope.
    media::installInterpreter(nullptr);
    // Only painting outside the expected places fails the run; slow ticks and ticks without a
    // repaint are just reported.
    return outside == 0 ? 0 : 1;
}
