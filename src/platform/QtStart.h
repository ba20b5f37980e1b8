#pragma once
// What the program checks around Qt's start: which arguments Qt takes as its own, why Qt could not start,
// and text from outside made safe to print on a terminal.

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// `text` with every control character (C0, DEL, C1), backslash and byte that is not UTF-8 written as an
// escape (\e, \n, \x9b, \\ ...), so that an argument or a variable cannot move the cursor or recolour a
// terminal it is printed on. Printable UTF-8, Japanese included, stays as it is.
std::string escapedForTerminal(std::string_view text);

// The index of the first argument after the program's name that Qt would not take as one of its own
// options or their values (Qt 6.4 to 6.8, any platform: -platform NAME, -style NAME, -display DISPLAY,
// -reverse, ... with one dash or two), or 0 when there is none.
int firstArgumentNotForQt(const std::vector<std::string>& arguments);

// The value the arguments give Qt's option `name` (without dashes), or nothing.
const std::string* qtOptionValue(const std::vector<std::string>& arguments, std::string_view name);

// Why Qt gave up starting, judged from the messages it gave on the way.
enum class StartFailure {
    NoDisplay,  // no display or compositor could be reached
    Other,      // anything else: a platform plugin that is missing or broken, ...
};
StartFailure startFailureOf(const std::vector<QString>& messages);

// Whether a Wayland platform plugin of Qt's lies where Qt looks for platform plugins: the folder of
// QT_QPA_PLATFORM_PLUGIN_PATH, the platforms/ folders under QT_PLUGIN_PATH and under Qt's own plugin folder.
bool waylandPluginPresent();

}  // namespace platform
