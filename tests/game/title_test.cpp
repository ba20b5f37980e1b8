// The title screen as a player meets it: its window and elements, the blink, the locked levels, the
// keyboard, and the readme link being the only label that reacts.

#include "GameFixture.h"

#include "platform/Units.h"
#include "screens/Pictures.h"

#include <QApplication>

namespace platform {
// What a picture pre-drew and what it renders now: only these tests ask.
struct PictureInspection {
    // Asks for one exact size and scale; renderedPixmap below draws the picture anew, which gives
    // the tests something to compare the stored pixels with.
    static bool predrawn(const Picture& picture, QSize size, qreal scale = 1.0)
    {
        return picture.predrawn(size, scale);
    }
    static QPixmap renderedPixmap(const Picture& picture, QSize size, qreal scale)
    {
        return picture.renderedPixmap(size, scale);
    }
};
}  // namespace platform

using game::Level;
using platform::px;

using OpeningScreen = GameFixture;

TEST_F(OpeningScreen, WindowAndElementsStandWhereTheDesignPutsThem)
{
    platform::Window& w = title().window();
    EXPECT_EQ(w.windowTitle(), "tamaroku");
    EXPECT_EQ(w.size(), QSize(669, 325));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(192, 255, 255));
    EXPECT_FALSE(w.windowIcon().isNull());

    EXPECT_EQ(title().label1(game::screens::kTitleName)->text(), "タマロク");
    EXPECT_EQ(title().label1(game::screens::kTitleRules)->text(),
              "３モード搭載の対コンピュータ戦で５勝先取です。レベルを選択してください");
    EXPECT_EQ(title().label1(game::screens::kReadmeLink)->text(), "お読みください");
    // The numbering has a gap: 2 has no label, so a loop over the numbers must expect null.
    EXPECT_EQ(title().label1(2), nullptr);
    // The title keeps its box centred on the window, whatever its text's width.
    const QRect t = title().label1(game::screens::kTitleName)->geometry();
    EXPECT_NEAR(t.center().x(), w.width() / 2, 1);
    EXPECT_EQ(t.top(), px(300));
    EXPECT_TRUE(title().label1(game::screens::kReadmeLink)->font().underline());
    EXPECT_EQ(title().label1(game::screens::kTitleRules)->geometry().topLeft(), QPoint(px(555), px(1530)));

    struct Row {
        Level level;
        const char* text;
        QPoint at;
        QColor face;
        bool enabled;
    };
    // At 15 twips to the pixel the buttons are 109 by 45 and stand at x = 109, 280 and 450, so the
    // first ends at 218, clear of the second. Normal alone starts enabled.
    for (const Row& r : {Row{Level::Normal, "普通", {px(1635), px(2910)}, QColor(128, 128, 255), true},
                         Row{Level::Strong, "強", {px(4200), px(2910)}, QColor(255, 128, 128), false},
                         Row{Level::Strongest, "最強", {px(6750), px(2910)}, QColor(255, 0, 0), false}}) {
        platform::PushButton& b = title().command(r.level);
        EXPECT_EQ(b.text(), r.text);
        EXPECT_EQ(b.geometry(), QRect(r.at, QSize(px(1635), px(675))));
        EXPECT_EQ(b.palette().color(QPalette::Button), r.face);
        EXPECT_EQ(b.isEnabled(), r.enabled);
        EXPECT_EQ(b.cursor().shape(), Qt::BitmapCursor);
    }
    EXPECT_EQ(title().label1(game::screens::kReadmeLink)->cursor().shape(), Qt::BitmapCursor);
    // Equal cache keys mean shared pixmap data, so the link uses the one crab pixmap and not a
    // copy drawn for it.
    EXPECT_EQ(title().label1(game::screens::kReadmeLink)->cursor().pixmap().cacheKey(),
              game::screens::crabPixmap().cacheKey());
    EXPECT_EQ(title().youso(0).picture(), game::screens::pictures().rockUp);
    EXPECT_EQ(title().youso(1).picture(), game::screens::pictures().scissorsUp);
    EXPECT_EQ(title().youso(2).picture(), game::screens::pictures().paperUp);
    EXPECT_EQ(title().text1().text(), "Text1");
}

TEST_F(OpeningScreen, EveryWindowHasTheCrabInEachSizeOfTheIconThemeDrawnByTheBuild)
{
    // The sizes of the hicolor theme's PNGs that the package installs.
    const QList<QSize> themeSizes{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    // The title maps with the small ones, which cost next to nothing; all follow once it has painted.
    EXPECT_EQ(title().window().windowIcon().availableSizes(), themeSizes.mid(0, 5));
    // After the game screens' warm-up, a piece per pass of the event loop.
    for (int i = 0; i < 400 && title().window().windowIcon().availableSizes().size() < themeSizes.size(); ++i)
        QCoreApplication::processEvents();
    // Fetched after the loop, so that it holds the sizes added on the way. The loop gives up after
    // 400 passes, so a size that never comes fails the next comparison and does not hang the test.
    const QIcon icon = title().window().windowIcon();
    EXPECT_EQ(icon.availableSizes(), themeSizes);
    EXPECT_EQ(QGuiApplication::windowIcon().cacheKey(), icon.cacheKey()) << "the game screens have another icon";
    for (const QSize& size : themeSizes) {
        SCOPED_TRACE(size.width());
        // Pre-drawn, so the first window waits on no SVG renderer.
        EXPECT_TRUE(platform::PictureInspection::predrawn(*game::screens::pictures().crab, size));
        const QImage image = icon.pixmap(size).toImage();
        ASSERT_EQ(image.size(), size);
        // The crab is red and fills a fair part of its square, at every size.
        int red = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                // A pixel counts when it is more than half opaque, strong in red and weak in
                // green, which leaves out white and clear ones. They must fill over an eighth of
                // the square: at size 16, more than 32 of the 256 pixels.
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 128 && c.red() > 150 && c.green() < 120) ++red;
            }
        EXPECT_GT(red, size.width() * size.height() / 8);
    }
}

TEST_F(OpeningScreen, NoTwoVisibleElementsOverlap)
{
    const QObjectList children = title().window().children();
    std::vector<QRect> boxes;
    for (QObject* o : children)
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden()) boxes.push_back(w->geometry());
    // The exact count keeps the pair check below from passing on too few boxes.
    ASSERT_EQ(boxes.size(), 9u);
    // The inner index starts behind the outer one, so each of the 36 pairs is tested once.
    // intersects() needs a shared pixel, so boxes that merely touch pass.
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
}

TEST_F(OpeningScreen, TitleBlinksEvery300msAlsoWhileHidden)
{
    platform::Label& t = *title().label1(game::screens::kTitleName);
    EXPECT_EQ(t.colour(), 0x00C000u);
    // Stops one millisecond short of the period, so that the next advance by 1 pins the change to
    // exactly 300 ms.
    clock.advance(299);
    EXPECT_EQ(t.colour(), 0x00C000u);
    clock.advance(1);
    EXPECT_EQ(t.colour(), 0x80FF80u);
    clock.advance(300);
    EXPECT_EQ(t.colour(), 0x00C000u);

    open(Level::Normal);
    // The colour goes on changing behind the open game screen: light at 300 ms, dark at 600, light
    // at 900 with the screen open, and dark at 1200 after it has closed.
    clock.advance(300);
    EXPECT_EQ(t.colour(), 0x80FF80u);
    closeScreen();
    clock.advance(300);
    EXPECT_EQ(t.colour(), 0x00C000u);
}

TEST_F(OpeningScreen, LockedLevelsIgnoreClicks)
{
    click(&title().command(Level::Strong));
    click(&title().command(Level::Strongest));
    EXPECT_EQ(screen(), nullptr);
    EXPECT_TRUE(title().window().isVisible());
    // The total is still one command after both clicks, so they added none of their own.
    EXPECT_EQ(commands().size(), 1u);
}

TEST_F(OpeningScreen, EnterAndSpaceOnTheFocusedNormalButtonOpenTheNormalScreen)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // Asked anew on each turn: after a close the focus must be back on Normal, or the next key
        // would go elsewhere.
        QWidget* focused = title().window().focusWidget();
        ASSERT_EQ(focused, &title().command(Level::Normal));
        QTest::keyClick(focused, key);
        ASSERT_NE(screen(), nullptr) << key;
        EXPECT_EQ(screen()->level(), Level::Normal);
        closeScreen();
    }
}

TEST_F(OpeningScreen, TabMovesThroughTheEnabledLevelButtonsInOrder)
{
    platform::PushButton& normal = title().command(Level::Normal);
    // nextInFocusChain() gives the direct neighbour even when it is disabled, as Strong and
    // Strongest are here. This fixes the order of the three buttons with nothing between them;
    // passing over the locked ones is left to Qt.
    EXPECT_EQ(normal.nextInFocusChain(), &title().command(Level::Strong));
    EXPECT_EQ(title().command(Level::Strong).nextInFocusChain(), &title().command(Level::Strongest));
    using game::screens::kReadmeLink, game::screens::kTitleName, game::screens::kTitleRules;
    for (int i : {kTitleName, kTitleRules, kReadmeLink}) EXPECT_EQ(title().label1(i)->focusPolicy(), Qt::NoFocus);
    for (int i : {0, 1, 2}) EXPECT_EQ(title().youso(i).focusPolicy(), Qt::NoFocus);
}

TEST_F(OpeningScreen, UnlockedLevelsStayUnlockedThroughVisits)
{
    // What a won Normal match does to the title.
    title().command(Level::Strong).setEnabled(true);
    // Closing a Normal screen must neither lock Strong again nor unlock Strongest. Three visits
    // also catch a change that does not show after the first.
    for (int visit = 0; visit < 3; ++visit) {
        click(&title().command(Level::Normal));
        ASSERT_NE(screen(), nullptr);
        closeScreen();
        EXPECT_TRUE(title().command(Level::Strong).isEnabled());
        EXPECT_FALSE(title().command(Level::Strongest).isEnabled());
    }
    click(&title().command(Level::Strong));
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->level(), Level::Strong);
}

TEST_F(OpeningScreen, ANewRunStartsWithBothHigherLevelsLocked)
{
    title().command(Level::Strong).setEnabled(true);
    title().command(Level::Strongest).setEnabled(true);
    // The new Navigation is built on the same clock, random source and counters before the
    // assignment lets go of the old one. The locks must not carry over through these shared
    // objects. title() is asked again afterwards, so that the buttons checked are those of the new
    // run.
    nav = std::make_unique<game::screens::Navigation>(clock, random, levelCounters);
    nav->start();
    EXPECT_FALSE(title().command(Level::Strong).isEnabled());
    EXPECT_FALSE(title().command(Level::Strongest).isEnabled());
}

// What the title shows before its first paint comes from pixels drawn at build time, at the usual screen
// scales, and they are the drawings exactly as the program would render them.
TEST_F(OpeningScreen, ItsPicturesArePreDrawnAndMatchTheirDrawings)
{
    const game::screens::PictureSet& p = game::screens::pictures();
    struct Shown {
        const char* name;
        platform::PictureRef picture;
        QSize size;
    };
    const QSize corner = title().youso(0).size();
    EXPECT_EQ(corner, QSize(39, 39));
    for (const Shown& shown : {Shown{"crab", p.crab, {32, 32}}, Shown{"rock", p.rockUp, corner},
                               Shown{"scissors", p.scissorsUp, title().youso(1).size()},
                               Shown{"paper", p.paperUp, title().youso(2).size()}}) {
        // The scale multiplies the pixels behind a size: the crab's 32 by 32 at 1.5 needs a
        // drawing of 48 by 48, so each scale has pixels of its own to check.
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << shown.name << " at " << scale);
            EXPECT_TRUE(platform::PictureInspection::predrawn(*shown.picture, shown.size, scale));
            const QPixmap predrawn = shown.picture->toPixmap(shown.size, scale);
            EXPECT_EQ(predrawn.devicePixelRatio(), scale);
            // One common format leaves the pixels as the only difference. With premultiplied
            // colours a fully clear pixel is zero in each channel, so a colour left under full
            // transparency cannot make two images differ that look the same.
            const auto pixels = [](const QPixmap& pixmap) {
                return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            };
            EXPECT_EQ(pixels(predrawn),
                      pixels(platform::PictureInspection::renderedPixmap(*shown.picture, shown.size, scale)));
        }
    }
    EXPECT_FALSE(platform::PictureInspection::predrawn(*p.rockDown, corner));  // turned pictures are always rendered
    // One pixel more each way than the corner's 39 by 39 and no stored drawing applies: a near
    // size is not accepted as a match.
    EXPECT_FALSE(platform::PictureInspection::predrawn(*p.rockUp, {40, 40}));
}
