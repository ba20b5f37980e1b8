// タマロク: rock-paper-scissors against the computer.

#include "media/StreamIdentity.h"
#include "media/SystemInterpreter.h"
#include "platform/Fonts.h"
#include "platform/QtStart.h"
#include "platform/QtTimerService.h"
#include "platform/Random.h"
#include "platform/ReaderStatus.h"
#include "screens/Navigation.h"
#include "sound/SoundLogging.h"
#include "startup/ProcessEnvironment.h"

#include <QApplication>
#include <QStyleFactory>

#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

// How long the exit waits for the sound to stop: far more than it takes, and well inside a second.
constexpr std::chrono::milliseconds kSoundStopWait{300};

// The desktop entry's name, which is also its icon's name in the icon theme.
constexpr const char* kAppId = "org.example.tamaroku";

constexpr const char* kUsage =
    "Usage: tamaroku [--verbose] [QT-OPTION...]\n"
    "       tamaroku --help | --version\n"
    "タマロク: rock-paper-scissors against the computer, first to five points, on three levels.\n"
    "\n"
    "  -h, --help     print this text and exit\n"
    "      --version  print the program's version and exit\n"
    "      --verbose  print a line on stderr for each sound event: why a sound is silent\n"
    "                 (the same as QT_LOGGING_RULES=\"tamaroku.sound.debug=true\")\n"
    "\n"
    "Qt's own options work too, among them -platform xcb|wayland, -style NAME and -display DISPLAY.\n"
    "The game plays its sounds from the current folder; the launcher starts it in its sound folder.\n"
    "Environment: TAMAROKU_HOMEPAGE_URL (the homepage buttons' address), TAMAROKU_SOUNDFONT (the MIDI\n"
    "soundfont), DISPLAY and WAYLAND_DISPLAY (where the windows show).\n"
    "See tamaroku(6).\n";

enum class Request { Play, Help, Version };

// --help and --version are answered before Qt starts: they need no display.
Request requestOf(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") return Request::Help;
        if (argument == "--version") return Request::Version;
    }
    return Request::Play;
}

// Takes --verbose out of the arguments, so that Qt never sees it; true when it was there.
bool takeVerbose(int& argc, char** argv)
{
    bool verbose = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--verbose")
            verbose = true;
        else
            argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    argc = kept;
    return verbose;
}

// The arguments as given: Qt takes its own out of argv while the application starts.
std::vector<std::string> givenArguments;

std::string describeVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr) return std::string(name) + " is not set";
    return std::string(name) + " is \"" + platform::escapedForTerminal(value) + "\"";
}

// One line for an argument that is neither ours nor Qt's; the status is then 2.
void refuseArgument(std::string_view argument)
{
    const char* what = argument.size() > 1 && argument[0] == '-' ? "unknown option" : "unexpected argument";
    std::fprintf(stderr, "tamaroku: %s '%s' (tamaroku --help lists the options)\n", what,
                 platform::escapedForTerminal(argument).c_str());
}

// Whether Qt may have looked for a Wayland compositor: no platform chosen, or Wayland among those chosen.
bool waylandChosenOrDefault()
{
    const char* variable = std::getenv("QT_QPA_PLATFORM");
    const std::string* option = platform::qtOptionValue(givenArguments, "platform");
    const std::string chosen = option ? *option : variable ? variable : "";
    return chosen.empty() || chosen.find("wayland") != std::string::npos;
}

// The line for a display that cannot be reached, naming where Qt was sent, and Qt's Wayland plugin when
// a compositor was named but the plugin to reach it is not installed.
std::string noDisplayLine()
{
    const std::string* option = platform::qtOptionValue(givenArguments, "display");
    const std::string x11 =
        option ? "-display is \"" + platform::escapedForTerminal(*option) + "\"" : describeVariable("DISPLAY");
    std::string line =
        "tamaroku: cannot connect to a display (" + x11 + ", " + describeVariable("WAYLAND_DISPLAY") + ")";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && *wayland != '\0' && waylandChosenOrDefault() && !platform::waylandPluginPresent())
        line += ": Qt's Wayland plugin is missing (the package qt6-wayland)";
    return line + "\n";
}

// While the application starts, Qt's messages are held back. When Qt gives up (it reports a window system
// it cannot reach, or a platform plugin it cannot load, with a few warnings and then aborts), the player
// reads what went wrong: an argument that is not ours (status 2), one line for a display that cannot be
// reached, or else Qt's own messages as it gave them (status 1). On success they are passed on as they came.
struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};
std::vector<HeldMessage> heldMessages;
QtMessageHandler passOn = nullptr;

void passOnHeldMessages()
{
    qInstallMessageHandler(passOn);
    for (const HeldMessage& message : heldMessages) {
        const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                         message.category.c_str());
        if (passOn != nullptr) passOn(message.type, context, message.text);
    }
    heldMessages.clear();
}

void holdWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const HeldMessage message{type == QtFatalMsg ? QtCriticalMsg : type,
                              context.file ? context.file : "",
                              context.function ? context.function : "",
                              context.category ? context.category : "",
                              context.line,
                              text};
    heldMessages.push_back(message);
    if (type != QtFatalMsg) return;

    int status = 1;
    std::vector<QString> texts;
    texts.reserve(heldMessages.size());
    for (const HeldMessage& held : heldMessages) texts.push_back(held.text);
    if (const int foreign = platform::firstArgumentNotForQt(givenArguments); foreign != 0) {
        refuseArgument(givenArguments[static_cast<size_t>(foreign)]);
        status = 2;
    } else if (platform::startFailureOf(texts) == platform::StartFailure::NoDisplay) {
        std::fputs(noDisplayLine().c_str(), stderr);
    } else {
        passOnHeldMessages();
    }
    std::fflush(stderr);
    std::_Exit(status);  // inside Qt's half-built application: nothing may be torn down
}

// The one line said by default about the sound: when the folder the game plays from holds none of its
// files, as when it is started anywhere but in its sound folder, or the game may not look into it.
void sayWhereTheSoundsAre()
{
    std::array<char, PATH_MAX> folder{};
    const bool known = ::getcwd(folder.data(), folder.size()) != nullptr;  // the folder's bytes as they are
    const sound::SoundFolder holds = known ? sound::soundFolder(folder.data()) : sound::SoundFolder::HoldsNone;
    if (holds == sound::SoundFolder::HoldsSounds) return;
    const std::string where = known ? platform::escapedForTerminal(folder.data()) : "the current folder";
    const char* what =
        holds == sound::SoundFolder::Closed ? "the sound files cannot be read in" : "none of the sound files is in";
    std::fprintf(stderr,
                 "tamaroku: %s %s, the folder the game plays them from (scripts/play and the installed tamaroku "
                 "start it in the sound pack's folder)\n",
                 what, where.c_str());
}

}  // namespace

int main(int argc, char* argv[])
{
    switch (requestOf(argc, argv)) {
    case Request::Help: std::fputs(kUsage, stdout); return 0;
    case Request::Version: std::fputs("tamaroku " TAMAROKU_VERSION "\n", stdout); return 0;
    case Request::Play: break;
    }

    // So that the desktop's volume mixer lists the sound as the game's.
    const media::StreamIdentity identity{"タマロク", "音楽と効果音", kAppId, "game"};
    startup::prepareProcessEnvironment({identity, {}});  // before Qt, SDL or FluidSynth start a thread
    const bool verbose = takeVerbose(argc, argv);
    givenArguments.assign(argv, argv + argc);
    passOn = qInstallMessageHandler(&holdWhileStarting);
    QApplication app(argc, argv);
    passOnHeldMessages();
    // Qt has taken its own options out of argv: whatever is left is not ours either.
    if (argc > 1) {
        refuseArgument(argv[1]);
        return 2;
    }

    // Lets desktops match the windows to the installed menu entry.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The title is shown again inside a game screen's close, so the run ends only with the title.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installFontSubstitutions();
    // Asked now, so the answer is in before the title takes a key.
    platform::watchReaderStatus();

    if (verbose) sound::logSoundVerbosely();
    sound::logSoundEvents();
    sayWhereTheSoundsAre();
    media::setStreamIdentity(identity);
    media::SystemInterpreter interpreter;
    media::installInterpreter(&interpreter);

    int status = 0;
    {
        platform::QtTimerService timers;
        platform::ClockMixedRandom random;
        game::round::LevelCounters counters{};
        game::screens::Navigation navigation(timers, random, counters);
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
    sound::stopLoggingSoundEvents();  // the last closes are told; then nothing is left to tell
    return status;
}
