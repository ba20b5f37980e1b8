// A shown window is centred in the screen's available area on each axis it fits on, and keeps its top-left
// corner inside that area on an axis it does not fit on.

#include "platform/Window.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using platform::placeInArea;

struct Placement {
    const char* name;
    QRect area;
    QSize frame;
    QPoint expected;
};

class WindowPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(WindowPlacement, CentresWhereItFitsAndStaysInsideWhereItDoesNot)
{
    const Placement p = GetParam();
    EXPECT_EQ(placeInArea(p.area, p.frame), p.expected);
}

// The areas are screens in device-independent pixels: 1280 × 1024 at scale 1 and at scale 2 (640 × 512),
// and a second screen right of the first, below a 24-pixel panel.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlacement,
    ::testing::Values(Placement{"TitleFits", {0, 0, 1280, 1024}, {669, 325}, {305, 349}},
                      Placement{"NormalFits", {0, 0, 1280, 1024}, {834, 622}, {223, 201}},
                      Placement{"ExactFit", {0, 0, 640, 512}, {640, 512}, {0, 0}},
                      Placement{"TitleTooWideAtScale2", {0, 0, 640, 512}, {669, 325}, {0, 93}},
                      Placement{"NormalTooLargeAtScale2", {0, 0, 640, 512}, {834, 622}, {0, 0}},
                      Placement{"TooTallOnly", {0, 0, 1280, 600}, {834, 622}, {223, 0}},
                      Placement{"OneTooWide", {0, 0, 640, 512}, {641, 100}, {0, 206}},
                      Placement{"SecondScreenBelowPanel", {1280, 24, 640, 488}, {834, 300}, {1280, 118}},
                      Placement{"SecondScreenFits", {1280, 24, 1280, 1000}, {834, 622}, {1503, 213}}),
    [](const ::testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

// The frame's size is known only once the window is shown, after it was placed; so a centred window may sit
// off the centre by its frame's margins.
void expectCentredAlong(const QWidget& window, const QRect& area, Qt::Orientation axis)
{
    const QRect frame = window.frameGeometry();
    const bool across = axis == Qt::Horizontal;
    const int margins = across ? frame.width() - window.width() : frame.height() - window.height();
    const int offCentre = across ? frame.center().x() - area.center().x() : frame.center().y() - area.center().y();
    EXPECT_LE(std::abs(offCentre), margins) << (across ? "across" : "down");
}

// The real window on the offscreen platform's screen: one that fits lands centred, one larger than the
// screen keeps its whole frame's top-left corner on it.
TEST(WindowShowing, ShowCentredPlacesTheFrameInTheAvailableArea)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();

    platform::Window small;
    small.setFixedSize(area.width() / 2, area.height() / 3);
    small.showCentred();
    expectCentredAlong(small, area, Qt::Horizontal);
    expectCentredAlong(small, area, Qt::Vertical);

    platform::Window large;
    large.setFixedSize(area.width() + 200, area.height() + 100);
    large.showCentred();
    EXPECT_EQ(large.frameGeometry().topLeft(), area.topLeft());

    platform::Window wide;
    wide.setFixedSize(area.width() + 1, area.height() / 2);
    wide.showCentred();
    const QRect frame = wide.frameGeometry();
    EXPECT_EQ(frame.left(), area.left());
    expectCentredAlong(wide, area, Qt::Vertical);
    EXPECT_TRUE(area.contains(frame.topLeft()));
}
