// Runs a test program on real widgets, on the offscreen platform unless told otherwise.

#include "platform/Fonts.h"
#include "startup/ProcessEnvironment.h"

#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // As the program does, and before anything starts a thread.
    startup::prepareProcessEnvironment({{}, {{"QT_QPA_PLATFORM", "offscreen"}}});
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setQuitOnLastWindowClosed(false);
    platform::installFontSubstitutions();
    return RUN_ALL_TESTS();
}
