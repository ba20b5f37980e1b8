// A window keeps its fixed size whatever state the window system asks for: a maximise or full-screen
// request (a Wayland compositor's title bar offers one even on a fixed-size window) is undone, a
// minimise is kept.

#include "platform/Window.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

struct StateCase {
    const char* name;
    Qt::WindowStates asked;
    Qt::WindowStates kept;
};

class WindowState : public ::testing::TestWithParam<StateCase> {};

TEST_P(WindowState, OnlyMinimisingStays)
{
    const StateCase& c = GetParam();
    platform::Window window;
    window.setClientSizeTwips(669 * 15, 325 * 15);
    window.show();
    QCoreApplication::processEvents();

    window.setWindowState(c.asked);
    QCoreApplication::processEvents();

    EXPECT_EQ(window.windowState(), c.kept);
    EXPECT_EQ(window.size(), QSize(669, 325));
}

INSTANTIATE_TEST_SUITE_P(Requests, WindowState,
                         ::testing::Values(StateCase{"Maximised", Qt::WindowMaximized, Qt::WindowNoState},
                                           StateCase{"FullScreen", Qt::WindowFullScreen, Qt::WindowNoState},
                                           StateCase{"MaximisedAndMinimised", Qt::WindowMaximized | Qt::WindowMinimized,
                                                     Qt::WindowMinimized},
                                           StateCase{"Minimised", Qt::WindowMinimized, Qt::WindowMinimized},
                                           StateCase{"Normal", Qt::WindowNoState, Qt::WindowNoState}),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

}  // namespace
