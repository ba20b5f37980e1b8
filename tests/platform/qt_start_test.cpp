// Around Qt's start: text from outside is escaped before it reaches a terminal, Qt's own options (with
// their values) are told from everything else, and Qt's reasons for giving up are told apart.

#include "platform/QtStart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::escapedForTerminal;
using platform::firstArgumentNotForQt;
using platform::qtOptionValue;
using platform::StartFailure;
using platform::startFailureOf;

// The escape, newline, tab and carriage return bytes get letter forms; the other refused bytes
// become \x and two lower-case hex digits. A backslash is doubled, so an escape in the output
// cannot be confused with the same characters standing in the text.
TEST(EscapedForTerminal, ControlCharactersAndBrokenUtf8BecomeEscapesPrintableTextStays)
{
    struct Case {
        std::string text, escaped;
    };
    // Well-formed UTF-8 is judged by character but escaped by byte: c2 9b encodes a control and
    // becomes two escapes, while c2 a0, just above the C1 range, passes. The nul case gives its
    // length of 5, or the string would end at the nul; the c3 literal is split so that the A is
    // not read as another hex digit.
    const Case cases[] = {
        {"--bogus", "--bogus"},
        {"タマロク お読みください.txt", "タマロク お読みください.txt"},
        {"\x1b[31mred\x1b[0m", "\\e[31mred\\e[0m"},
        {"\x1b]0;title\x07", "\\e]0;title\\x07"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\\\slash"},
        // C1 controls, as the one byte a Latin-1 terminal reads as CSI and as UTF-8.
        {std::string("\x9b") + "31m", "\\x9b31m"},
        {std::string("\xc2\x9b") + "31m", "\\xc2\\x9b31m"},
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},
        // Not UTF-8: a stray byte, a lead without its follower, an overlong form, a surrogate, a cut end.
        {"\xff", "\\xff"},
        {"\xc3"
         "A",
         "\\xc3A"},
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xe3\x82", "\\xe3\\x82"},
        {"\xf0\x9f\x8e\xae", "\xf0\x9f\x8e\xae"},
    };
    for (const Case& c : cases) EXPECT_EQ(escapedForTerminal(c.text), c.escaped) << c.escaped;
}

TEST(EscapedForTerminal, NoByteOrPairOfBytesLeavesAControlCharacterBehind)
{
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string text{static_cast<char>(a), static_cast<char>(b)};
            const std::string escaped = escapedForTerminal(text);
            for (size_t i = 0; i < escaped.size(); ++i) {
                const auto c = static_cast<unsigned char>(escaped[i]);
                ASSERT_FALSE(c < 0x20 || c == 0x7f) << "from bytes " << a << " " << b;
                // A C1 control in UTF-8 form.
                if (c == 0xc2 && i + 1 < escaped.size()) {
                    const auto next = static_cast<unsigned char>(escaped[i + 1]);
                    ASSERT_FALSE(next >= 0x80 && next <= 0x9f) << "from bytes " << a << " " << b;
                }
                // Bytes 80 to 9f may stand only right after a lead byte, c0 or above. That holds
                // for two-byte input; longer texts would need another rule, as in f0 9f 8e ae the
                // 8e follows 9f, a follower itself, and would be refused here.
                ASSERT_FALSE(c >= 0x80 && c <= 0x9f && (i == 0 || static_cast<unsigned char>(escaped[i - 1]) < 0xc0))
                    << "a lone C1 byte from bytes " << a << " " << b;
            }
        }
    }
}

TEST(QtArguments, QtsOptionsAndTheirValuesAreToldFromEverythingElse)
{
    struct Case {
        std::vector<std::string> arguments;
        // Zero can mean none because index 0 is the program's own name, which is not judged.
        int foreign;  // index of the first argument that is not Qt's, 0 for none
    };
    // An option that takes a value uses up the next argument, which is why `extra` after `-style
    // Fusion` is foreign at index 3 while `--bogus` right after `-style` is not foreign at all.
    const Case cases[] = {
        {{"tamaroku"}, 0},
        {{"tamaroku", "-platform", "xcb", "-style", "Fusion", "-display", ":1"}, 0},
        {{"tamaroku", "--platform", "wayland", "--style=Fusion", "-stylesheet=a.qss", "-reverse"}, 0},
        {{"tamaroku", "-qwindowtitle", "t", "-qwindowgeometry", "10x10", "-name", "n", "-nograb", "-widgetcount"}, 0},
        {{"tamaroku", "-qmljsdebugger=port:1", "-session", "s", "-platformtheme", "gtk3", "-plugin", "p"}, 0},
        {{"tamaroku", "--bogus"}, 1},
        {{"tamaroku", "-x"}, 1},
        {{"tamaroku", "extra"}, 1},
        {{"tamaroku", "-"}, 1},
        {{"tamaroku", "-platform", "offscreen", "-style", "Fusion", "-reverse", "--bogus"}, 6},
        {{"tamaroku", "-style", "Fusion", "extra", "-reverse"}, 3},
        // A value is taken whatever it looks like, as Qt takes it.
        {{"tamaroku", "-style", "--bogus"}, 0},
        {{"tamaroku", "-display"}, 0},
        // Qt knows no joined form of these.
        {{"tamaroku", "-platform=xcb"}, 1},
        {{"tamaroku", "---platform", "xcb"}, 1},
    };
    for (const Case& c : cases) {
        std::string all;
        for (const std::string& a : c.arguments) all += a + " ";
        EXPECT_EQ(firstArgumentNotForQt(c.arguments), c.foreign) << all;
    }
}

TEST(QtArguments, AnOptionsValueIsTheLastOneGivenAndNeverAnotherOptionsValue)
{
    // Read from the left, `-title` takes the first `-display` as its value, the second `-display`
    // takes `:2` and `--display` takes `:3`, which wins as the last. A search for the name alone
    // would start at the wrong `-display`.
    const std::vector<std::string> arguments{"tamaroku", "-title", "-display", "-display", ":2", "--display", ":3"};
    ASSERT_NE(qtOptionValue(arguments, "display"), nullptr);
    EXPECT_EQ(*qtOptionValue(arguments, "display"), ":3");
    EXPECT_EQ(*qtOptionValue(arguments, "title"), "-display");
    EXPECT_EQ(qtOptionValue(arguments, "platform"), nullptr);
    EXPECT_EQ(qtOptionValue({"tamaroku", "-platform"}, "platform"), nullptr);
    // Here `-platform` is the value of `-style`, so `xcb` belongs to no option and the platform
    // counts as not given.
    EXPECT_EQ(qtOptionValue({"tamaroku", "-style", "-platform", "xcb"}, "platform"), nullptr);
}

TEST(QtStartFailure, AnUnreachableDisplayIsToldFromAPluginThatIsMissingOrBroken)
{
    struct Case {
        std::vector<QString> messages;
        StartFailure failure;
    };
    // Qt's closing message stands in each case and alone in the last, where the result is Other,
    // so it says nothing about the cause.
    const QString gaveUp = QStringLiteral(
        "This application failed to start because no Qt platform plugin could be initialized. Reinstalling the "
        "application may fix this problem.\n\nAvailable platform plugins are: offscreen, xcb, wayland.\n");
    // What decides is a message about failing to reach a display, wherever it stands in the list:
    // the third case has it after a missing plugin. The message that a plugin was found but could
    // not be loaded appears under both results, so it must not decide.
    const Case cases[] = {
        {{QStringLiteral("could not connect to display "),
          QStringLiteral("Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."), gaveUp},
         StartFailure::NoDisplay},
        {{QStringLiteral("Failed to create wl_display (No such file or directory)"),
          QStringLiteral("Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found."),
          gaveUp},
         StartFailure::NoDisplay},
        {{QStringLiteral("Could not find the Qt platform plugin \"wayland\" in \"\""),
          QStringLiteral("could not connect to display :977"), gaveUp},
         StartFailure::NoDisplay},
        {{QStringLiteral("Could not find the Qt platform plugin \"bogus\" in \"\""), gaveUp}, StartFailure::Other},
        {{QStringLiteral("From 6.5.0, xcb-cursor0 or libxcb-cursor0 is needed to load the Qt xcb platform plugin."),
          QStringLiteral("Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."), gaveUp},
         StartFailure::Other},
        {{gaveUp}, StartFailure::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(startFailureOf(c.messages), c.failure) << c.messages.front().toStdString();
}
