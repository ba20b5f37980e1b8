// タマロク: rock-paper-scissors against the computer.

#include "media/SessionBus.h"
#include "media/SystemInterpreter.h"
#include "platform/Fonts.h"
#include "platform/QtTimerService.h"
#include "platform/Random.h"
#include "screens/Navigation.h"

#include <QApplication>
#include <QStyleFactory>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
// How long the exit waits for the sound to stop: far more than it takes, and well inside a second.
constexpr std::chrono::milliseconds kSoundStopWait{300};
}  // namespace

int main(int argc, char* argv[])
{
    media::keepSessionBusFromLaunching();  // first, while the process has one thread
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
    // A sound device or library stuck in a call must not keep the program alive: the game keeps nothing
    // to write, so it may leave with the media side still inside it.
    if (!interpreter.shutdown(kSoundStopWait)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
