// The command interpreter turns `play "name"` and `close "name"` texts (quoted or bare) into engine calls
// and answers anything else with an error code, without touching the engine.

#include "media/MciError.h"
#include "media/command/CommandInterpreter.h"
#include "sound/Inventory.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace media {
namespace {

// The game's own file names: as a name, and quoted as its commands write them.
std::string name(std::string_view file) { return std::string(file); }
std::string quoted(std::string_view file) { return "\"" + name(file) + "\""; }

// In the rows that expect an error, verb and name are only fillers: the test reads them when a
// command came back.
struct ParseCase {
    std::string text;
    int error;
    Command::Verb verb;
    std::string name;
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesTheVerbAndNameOrTheError)
{
    const ParseCase& c = GetParam();
    const ParseResult result = parseCommand(c.text);
    EXPECT_EQ(result.error, c.error) << c.text;
    // A command must be present exactly when the error is Ok, so a result carrying both an error
    // and a command fails, as does one carrying neither.
    ASSERT_EQ(result.command.has_value(), c.error == Ok) << c.text;
    if (result.command) {
        EXPECT_EQ(result.command->verb, c.verb) << c.text;
        EXPECT_EQ(result.command->name, c.name) << c.text;
    }
}

using V = Command::Verb;
// A bare name ends at the first blank, so `play a.mp3 notify` is refused as having a word too
// many, and a name with a space needs quotes. Empty quotes count as a missing name, just like no
// name at all. The row with a null byte passes its length, 14, because a string built from the
// plain literal would stop at the null and test `play "a` instead.
INSTANTIATE_TEST_SUITE_P(
    Commands, ParseTable,
    ::testing::Values(ParseCase{"play " + quoted(sound::kOpeningMusic), Ok, V::Play, name(sound::kOpeningMusic)},
                      ParseCase{"close " + quoted(sound::kOpeningMusic), Ok, V::Close, name(sound::kOpeningMusic)},
                      // parentheses in the name
                      ParseCase{"play " + quoted(sound::kStrongMusic), Ok, V::Play, name(sound::kStrongMusic)},
                      ParseCase{"play \"with space.mid\"", Ok, V::Play, "with space.mid"},
                      ParseCase{"play " + name(sound::kStrongestMusic), Ok, V::Play, name(sound::kStrongestMusic)},
                      ParseCase{"close " + name(sound::kEndingMusic), Ok, V::Close, name(sound::kEndingMusic)},
                      ParseCase{"PLAY \"a.mp3\"", Ok, V::Play, "a.mp3"},
                      ParseCase{"  play\t\"a.mp3\"  ", Ok, V::Play, "a.mp3"},
                      ParseCase{"play sub/a.mp3", Ok, V::Play, "sub/a.mp3"},
                      ParseCase{"play", MissingName, V::Play, ""}, ParseCase{"close \"\"", MissingName, V::Play, ""},
                      ParseCase{"stop \"a.mp3\"", UnknownCommand, V::Play, ""},
                      ParseCase{"open \"a.mp3\" type mpegvideo alias bgm", UnknownCommand, V::Play, ""},
                      ParseCase{"", UnknownCommand, V::Play, ""}, ParseCase{"\"a.mp3\"", UnknownCommand, V::Play, ""},
                      ParseCase{"play \"a.mp3", UnknownCommand, V::Play, ""},
                      ParseCase{"play \"a.mp3\" wait", UnknownCommand, V::Play, ""},
                      ParseCase{"play a.mp3 notify", UnknownCommand, V::Play, ""},
                      ParseCase{"playa.mp3", UnknownCommand, V::Play, ""},
                      ParseCase{std::string("play \"a\0b.mp3\"", 14), UnknownCommand, V::Play, ""},
                      ParseCase{"\x01\x02\xff garbage \"\"\"", UnknownCommand, V::Play, ""}));

// Records what reaches the engine, and answers with a code of its choosing.
class RecordingEngine final : public Engine {
public:
    int play(const std::string& name) override
    {
        // Noted without quotes, so a name the interpreter passed on with its quotes still attached
        // would show up in the comparison.
        calls.push_back("play " + name);
        return answer;
    }
    int close(const std::string& name) override
    {
        calls.push_back("close " + name);
        return answer;
    }
    std::vector<std::string> calls;
    // Read at each call, so a test can change the code between two sends.
    int answer = Ok;
};

TEST(CommandTexts, PassesCommandsOnAndReturnsTheEnginesCode)
{
    RecordingEngine engine;
    CommandInterpreter interpreter(engine);
    // A code other than Ok shows that send hands back the engine's answer instead of one of its
    // own. The play is quoted and the close is bare, yet both must arrive as the plain name.
    engine.answer = FileNotFound;
    EXPECT_EQ(interpreter.send("play " + quoted(sound::kDefeat)), FileNotFound);
    engine.answer = Ok;
    EXPECT_EQ(interpreter.send("close " + name(sound::kDefeat)), Ok);
    EXPECT_EQ(engine.calls,
              (std::vector<std::string>{"play " + name(sound::kDefeat), "close " + name(sound::kDefeat)}));
}

TEST(CommandTexts, RejectedTextNeverReachesTheEngine)
{
    RecordingEngine engine;
    CommandInterpreter interpreter(engine);
    // The engine would answer Ok here, so these codes can only come from the interpreter.
    EXPECT_EQ(interpreter.send("pause \"a.mp3\""), UnknownCommand);
    EXPECT_EQ(interpreter.send("play"), MissingName);
    EXPECT_EQ(interpreter.send("play \"a.mp3\" from 0"), UnknownCommand);
    EXPECT_TRUE(engine.calls.empty());
}

TEST(CommandTexts, MciSendStringReachesTheInstalledInterpreterOnly)
{
    RecordingEngine engine;
    CommandInterpreter interpreter(engine);
    // Holds only while no interpreter is installed, so a test that installs one has to put the
    // previous one back.
    EXPECT_EQ(mciSendString("play \"a.mp3\""), DeviceNotReady);
    Interpreter* previous = installInterpreter(&interpreter);
    EXPECT_EQ(mciSendString("play \"a.mp3\""), Ok);
    // Must happen before the test returns: interpreter and engine are locals, and the installed
    // pointer would outlive them.
    installInterpreter(previous);
    EXPECT_EQ(mciSendString("play \"a.mp3\""), DeviceNotReady);
    // A single entry: the sends before the installation and after the removal did not reach this
    // engine.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"play a.mp3"}));
}

}  // namespace
}  // namespace media
