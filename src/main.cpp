// タマロク: rock-paper-scissors against the computer.

#include "media/SystemInterpreter.h"
#include "platform/Fonts.h"
#include "platform/QtTimerService.h"
#include "platform/Random.h"
#include "screens/Navigation.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Lets desktops match the windows to the installed menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.tamaroku"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The title is shown again inside a game screen's close, so the run ends only with the title.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installFontSubstitutions();

    media::SystemInterpreter interpreter;
    media::installInterpreter(&interpreter);

    int status = 0;
    {
        platform::QtTimerService timers;
        platform::ClockMixedRandom random;
        game::screens::Navigation navigation(timers, random);
        navigation.setOnExit([] { QCoreApplication::quit(); });
        // Sound follows the first picture: opening the audio output would only delay the title.
        navigation.setOnTitleShown([&interpreter] { interpreter.openOutputNow(); });
        navigation.start();
        status = QApplication::exec();
    }
    media::installInterpreter(nullptr);
    return status;
}
