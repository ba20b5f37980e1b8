// The level buttons and the homepage button fill their face with exactly their design colour inside the
// style's border, enabled or not, with the focus still to be seen; the other buttons keep the style's face.

#include "GameFixture.h"

#include "platform/PushButton.h"
#include "round/Board.h"
#include "screens/GameScreen.h"
#include "screens/Title.h"

#include <QImage>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>

#include <map>
#include <memory>
#include <set>

namespace {

using game::Level;

constexpr int kBorder = 2;

struct Face {
    int r, g, b;
    QColor colour() const { return QColor(r, g, b); }
};

QImage grabbed(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The face inside the border, less the box of the caption's line.
std::vector<QPoint> facePoints(const QPushButton& button)
{
    const QRect inside = button.rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    const QRect caption =
        button.fontMetrics().boundingRect(button.rect(), Qt::AlignCenter, button.text()).adjusted(-1, -1, 1, 1);
    std::vector<QPoint> points;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!caption.contains(x, y)) points.emplace_back(x, y);
    return points;
}

double shareOf(const QImage& image, const std::vector<QPoint>& points, const QColor& colour)
{
    int hits = 0;
    for (const QPoint& p : points) hits += image.pixelColor(p) == colour;
    return points.empty() ? 0 : double(hits) / static_cast<double>(points.size());
}

bool contains(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

// The style's own, noting under which palette key each button's bevel is drawn (the style caches the bevel
// under that key).
class BevelKeys final : public QProxyStyle {
public:
    BevelKeys() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_PanelButtonCommand && widget) keys[widget->objectName()].insert(option->palette.cacheKey());
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    mutable std::map<QString, std::set<qint64>> keys;
};

class ButtonFace : public GameFixture {
protected:
    struct Case {
        const char* name;
        QPushButton* button;
        Face face;
    };
    // The title's level buttons, and the open screen's homepage button when asked for.
    std::vector<Case> colouredButtons(bool withHomepage = true)
    {
        std::vector<Case> cases{{"普通", &title().command(Level::Normal), {128, 128, 255}},
                                {"強", &title().command(Level::Strong), {255, 128, 128}},
                                {"最強", &title().command(Level::Strongest), {255, 0, 0}}};
        if (withHomepage) cases.push_back({"ホームページ", board().command1, {255, 128, 255}});
        return cases;
    }
};

TEST_F(ButtonFace, ColouredFacesAreTheirExactColourEnabledAndDisabledWithTheStylesCaption)
{
    open(Level::Normal);
    for (const Case& c : colouredButtons()) {
        SCOPED_TRACE(c.name);
        for (bool enabled : {true, false}) {
            SCOPED_TRACE(enabled ? "enabled" : "disabled");
            c.button->setEnabled(enabled);
            const QImage image = grabbed(*c.button);
            EXPECT_GE(shareOf(image, facePoints(*c.button), c.face.colour()), 0.8);
            // The style's border stands around the face.
            EXPECT_NE(image.pixelColor(0, image.height() / 2), c.face.colour());
            EXPECT_NE(image.pixelColor(image.width() / 2, 0), c.face.colour());
            // The caption is the style's: black, or greyed on a disabled button.
            const QColor active = c.button->palette().color(QPalette::Active, QPalette::ButtonText);
            const QColor greyed = c.button->palette().color(QPalette::Disabled, QPalette::ButtonText);
            ASSERT_NE(active, greyed);
            EXPECT_EQ(contains(image, active), enabled);
            EXPECT_EQ(contains(image, greyed), !enabled);
        }
    }
}

TEST_F(ButtonFace, FocusShowsOnAColouredButtonAndItsFaceStaysItsColour)
{
    auto check = [](const Case& c) {
        SCOPED_TRACE(c.name);
        c.button->setEnabled(true);
        QWidget* window = c.button->window();
        window->activateWindow();
        QCoreApplication::processEvents();
        c.button->clearFocus();
        const QImage before = grabbed(*c.button);
        // Focus that came by the keyboard, as the style shows it most plainly.
        c.button->setFocus(Qt::TabFocusReason);
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        ASSERT_TRUE(c.button->hasFocus());
        const QImage focused = grabbed(*c.button);
        int changed = 0;
        for (int x = 0; x < before.width(); ++x) changed += before.pixelColor(x, 0) != focused.pixelColor(x, 0);
        EXPECT_GE(changed, before.width() / 2) << "the border does not show the focus";
        std::vector<QPoint> inner;
        for (const QPoint& p : facePoints(*c.button))
            if (p.x() > kBorder + 2 && p.y() > kBorder + 2 && p.x() < before.width() - kBorder - 3 &&
                p.y() < before.height() - kBorder - 3)
                inner.push_back(p);
        EXPECT_GE(shareOf(focused, inner, c.face.colour()), 0.8);
        window->setAttribute(Qt::WA_KeyboardFocusChange, false);
    };
    // The title's buttons while the title is shown, then the homepage button on its screen.
    for (const Case& c : colouredButtons(false)) check(c);
    open(Level::Normal);
    check(colouredButtons(true).back());
}

TEST_F(ButtonFace, ButtonsWithThePlatformFaceDrawAsTheStyleDrawsThem)
{
    game::round::Board& b = open(Level::Normal).board();
    for (platform::PushButton* button : {b.go, b.command2}) {
        SCOPED_TRACE(button->text().toStdString());
        button->clearFocus();
        QPushButton plain(button->parentWidget());
        plain.hide();
        plain.setAutoDefault(true);
        plain.setText(button->text());
        plain.setFont(button->font());
        plain.setGeometry(button->geometry());
        const QImage image = grabbed(plain);
        ASSERT_TRUE(contains(image, plain.palette().color(QPalette::ButtonText)));
        EXPECT_TRUE(grabbed(*button) == image);
    }
}

// A key of its own at every opening would fill the style's pixmap cache with bevels never drawn again.
TEST_F(ButtonFace, AReopenedScreenDrawsItsButtonsUnderTheBevelKeysOfTheFirstOpening)
{
    const auto bevelKeys = [this] {
        BevelKeys style;
        game::screens::GameScreen& g = open(Level::Normal);
        int index = 0;
        for (QPushButton* button : g.window().findChildren<QPushButton*>()) {
            button->setObjectName(QString::number(index++));
            button->setStyle(&style);
            button->show();
        }
        g.window().grab();
        for (QPushButton* button : g.window().findChildren<QPushButton*>()) button->setStyle(nullptr);
        closeScreen();
        nav->discardClosed();
        return style.keys;
    };
    const auto first = bevelKeys();
    const auto second = bevelKeys();
    ASSERT_GE(first.size(), 3u) << "too few buttons drawn";
    EXPECT_EQ(first, second);
    // Only the same colours share a key: the coloured homepage button keeps one apart from the plain buttons'.
    std::set<qint64> all;
    for (const auto& [name, keys] : first) all.insert(keys.begin(), keys.end());
    EXPECT_GE(all.size(), 2u);
}

}  // namespace
