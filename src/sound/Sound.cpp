#include "sound/Sound.h"

#include "media/Interpreter.h"

#include <string_view>

namespace sound {
namespace {

std::string command(std::string_view verb, std::string_view file)
{
    std::string text;
    text.reserve(verb.size() + file.size() + 3);
    text.append(verb).append(" \"").append(file).append("\"");
    return text;
}

}  // namespace

std::string playCommand(std::string_view file) { return command("play", file); }
std::string closeCommand(std::string_view file) { return command("close", file); }

// The names are ASCII, so the text is already in the 8-bit code page the interpreter takes.
void soundPlay(std::string_view file) { media::mciSendString(playCommand(file)); }
void soundClose(std::string_view file) { media::mciSendString(closeCommand(file)); }

}  // namespace sound
