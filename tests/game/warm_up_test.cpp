// The warm-up of the game screens runs at every ordinary scale and is skipped where the screens would be
// absurdly large in device pixels (QT_SCALE_FACTOR=40 made it cost gigabytes); a skipped warm-up leaves
// the screens to draw what they need when they open. After the title's first paint it runs one piece per pass
// of the event loop, so input that arrives meanwhile waits for one piece at most, and a screen opened before
// it is done opens as it would after it.

#include "GameFixture.h"

#include "screens/WarmUp.h"

#include <QImage>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <cstddef>
#include <functional>
#include <memory>

using game::screens::warmUpFits;
using game::screens::warmUpGameScreens;

TEST(WarmUp, RunsAtOrdinaryScalesAndNotWhereAScreenPassesTheDevicePixelLimit)
{
    struct Case {
        qreal ratio;
        bool fits;
    };
    // The Normal screen, 834 × 622 px, is the largest: 8192 device pixels across is a ratio of 9.82.
    const Case cases[] = {{1, true}, {1.25, true}, {1.5, true},   {2, true},   {3, true},   {4, true},
                          {8, true}, {9.82, true}, {9.83, false}, {10, false}, {40, false}, {1000, false}};
    for (const Case& c : cases) EXPECT_EQ(warmUpFits(c.ratio), c.fits) << c.ratio;
}

using WarmUpScreens = GameFixture;

TEST_F(WarmUpScreens, AnAbsurdScaleDrawsNothingAndTheScreensStillOpenAndPlay)
{
    EXPECT_TRUE(warmUpGameScreens(1.0));
    EXPECT_TRUE(warmUpGameScreens(3.0));
    // Without the limit this one allocates gigabytes and takes seconds.
    EXPECT_FALSE(warmUpGameScreens(40.0));

    game::screens::GameScreen& g = open(game::Level::Normal);
    click(g.board().go);
    clock.advance(1900);
    EXPECT_EQ(g.board().ten[game::kModeLabel]->text(), QStringLiteral("ノーマルモード"));
}

namespace {

// Input as the window system hands it over: queued, and delivered on a later pass of the event loop.
void queueClick(QWidget& target)
{
    QWindow* window = target.window()->windowHandle();
    const QPointF local = target.mapTo(target.window(), QPointF(target.rect().center()));
    const QPointF global = target.mapToGlobal(QPointF(target.rect().center()));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window, local, global, held, Qt::LeftButton, type);
    }
}

void queueKey(QWidget& target, int key)
{
    QWindow* window = target.window()->windowHandle();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window, type, key, Qt::NoModifier, QStringLiteral(" "));
}

void queueClose(QWidget& window)
{
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window.windowHandle());
}

}  // namespace

class WarmUpSlices : public GameFixture {
protected:
    // Passes of the event loop up to the title's first paint and the warm-up's first piece.
    void untilTheWarmUpRuns()
    {
        for (int pass = 0; pass < 50 && !(nav->warmUp() && nav->warmUp()->piecesDone() > 0); ++pass)
            QCoreApplication::processEvents();
        ASSERT_NE(nav->warmUp(), nullptr);
        ASSERT_GT(nav->warmUp()->piecesDone(), 0u);
    }

    std::size_t piecesDone() const { return nav->warmUp() ? nav->warmUp()->piecesDone() : 0; }

    // Runs the rest of the warm-up, checking that each pass runs one piece; returns the passes it took.
    int finishTheWarmUp()
    {
        int passes = 0;
        while (nav->warmUp()) {
            const std::size_t before = piecesDone();
            QCoreApplication::processEvents();
            ++passes;
            if (nav->warmUp()) {
                EXPECT_EQ(piecesDone(), before + 1);
            }
        }
        return passes;
    }
};

TEST_F(WarmUpSlices, AfterTheTitlesFirstPaintEachPassOfTheEventLoopRunsOnePiece)
{
    EXPECT_EQ(nav->warmUp(), nullptr) << "nothing before the title has painted";
    ASSERT_NO_FATAL_FAILURE(untilTheWarmUpRuns());
    const std::size_t pieces = nav->warmUp()->pieceCount();
    EXPECT_GT(pieces, 100u);
    const auto iconSizes = [this] { return title().window().windowIcon().availableSizes().size(); };
    const auto firstSizes = iconSizes();
    EXPECT_EQ(static_cast<std::size_t>(1 + finishTheWarmUp()), pieces);
    // The icon's large sizes, a pass of their own after the last piece.
    EXPECT_EQ(iconSizes(), firstSizes);
    QCoreApplication::processEvents();
    EXPECT_GT(iconSizes(), firstSizes);
    // Done once: showing the title again starts nothing.
    open(game::Level::Normal);
    closeScreen();
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->warmUp(), nullptr);
}

TEST_F(WarmUpSlices, InputArrivingMeanwhileIsHandledOnTheNextPassAndAnOpenScreenWaitsForNothing)
{
    struct Case {
        const char* what;
        std::function<void(GameWorld&)> queue;
    };
    const Case cases[] = {
        {"a click on 普通", [](GameWorld& w) { queueClick(w.title().command(game::Level::Normal)); }},
        {"the space bar on 普通",
         [](GameWorld& w) {
             w.title().command(game::Level::Normal).setFocus();
             queueKey(w.title().command(game::Level::Normal), Qt::Key_Space);
         }},
    };
    ASSERT_NO_FATAL_FAILURE(untilTheWarmUpRuns());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(nav->warmUp(), nullptr) << "the warm-up ended before the input came";
        for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
        const std::size_t before = piecesDone();
        c.queue(*this);
        QCoreApplication::processEvents();
        ASSERT_NE(screen(), nullptr) << "the input waited for the warm-up";
        EXPECT_LE(piecesDone(), before + 1);
        EXPECT_EQ(screen()->level(), game::Level::Normal);
        // The open screen has the event loop to itself.
        const std::size_t opened = piecesDone();
        for (int pass = 0; pass < 20; ++pass) QCoreApplication::processEvents();
        EXPECT_EQ(piecesDone(), opened);
        ASSERT_NE(nav->warmUp(), nullptr);
        const QImage early = screen()->window().grab().toImage();
        closeScreen();
        // Back on the title, the warm-up goes on where it stopped.
        EXPECT_GT(piecesDone(), opened);
        const std::size_t back = piecesDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(piecesDone(), back + 1);
        // The screen opened before the warm-up was done looks as one opened, the same way, after it.
        finishTheWarmUp();
        c.queue(*this);
        QCoreApplication::processEvents();
        ASSERT_NE(screen(), nullptr);
        EXPECT_TRUE(screen()->window().grab().toImage() == early);
        closeScreen();
        // The next case meets a warm-up under way again.
        nav.reset();
        nav = std::make_unique<game::screens::Navigation>(clock, random, levelCounters);
        nav->setOnExit([this] { ++exits; });
        nav->start();
        ASSERT_NO_FATAL_FAILURE(untilTheWarmUpRuns());
    }
}

TEST_F(WarmUpSlices, TheIconsLargeSizesComeAfterThePiecesOrOnceAScreenOpenedMeanwhileHasPainted)
{
    const auto iconSizes = [this] { return title().window().windowIcon().availableSizes().size(); };
    ASSERT_NO_FATAL_FAILURE(untilTheWarmUpRuns());
    const auto firstSizes = iconSizes();
    queueClick(title().command(game::Level::Normal));
    QCoreApplication::processEvents();
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(iconSizes(), firstSizes) << "the icon came before the screen's first paint";
    const std::size_t opened = piecesDone();
    for (int pass = 0; pass < 20 && iconSizes() == firstSizes; ++pass) QCoreApplication::processEvents();
    EXPECT_GT(iconSizes(), firstSizes);
    EXPECT_EQ(piecesDone(), opened);
    closeScreen();
    finishTheWarmUp();
    EXPECT_EQ(nav->warmUp(), nullptr);
}

TEST_F(WarmUpSlices, AClosedTitleEndsTheRunMidWarmUpAndTheRestNeverRuns)
{
    ASSERT_NO_FATAL_FAILURE(untilTheWarmUpRuns());
    const std::size_t before = piecesDone();
    queueClose(title().window());
    QCoreApplication::processEvents();
    EXPECT_EQ(exits, 1) << "the close waited for the warm-up";
    EXPECT_FALSE(title().window().isVisible());
    ASSERT_NE(nav->warmUp(), nullptr);
    EXPECT_LE(piecesDone(), before + 1);
    // The program ends its navigation here, with a piece still queued: it goes with the navigation (the
    // sanitizer build sees any piece that ran on afterwards).
    nav.reset();
    for (int pass = 0; pass < 5; ++pass) QCoreApplication::processEvents();
    EXPECT_EQ(exits, 1);
}
