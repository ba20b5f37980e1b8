#include "sound/Sound.h"

#include "media/Interpreter.h"

#include <algorithm>
#include <array>

namespace sound {
namespace {

constexpr std::array<LevelSound, game::kLevelCount> kLevels{{
    {"yakyuban_01.mp3", "mario_clear.mid", 47000, true},
    {"fc(mario3_tijou).mp3", "fc(mario3_world_clear).mid", 60000, true},
    // The Strongest tune loops like the others, so a long match never falls silent.
    {"battle03.mid", kEndingMusic, 49000, true},
}};

std::string command(std::string_view verb, std::string_view file)
{
    std::string text;
    text.reserve(verb.size() + file.size() + 3);
    text.append(verb).append(" \"").append(file).append("\"");
    return text;
}

}  // namespace

const LevelSound& levelSound(game::Level level) { return kLevels[static_cast<size_t>(game::levelIndex(level))]; }

bool isInventoryFile(std::string_view file)
{
    if (file == kOpeningMusic || file == kCheer || file == kLaugh || file == kDefeat || file == kEndingMusic) return true;
    return std::any_of(kLevels.begin(), kLevels.end(),
                       [&](const LevelSound& s) { return file == s.levelMusic || file == s.victoryMusic; });
}

std::string playCommand(std::string_view file) { return command("play", file); }
std::string closeCommand(std::string_view file) { return command("close", file); }

// The names are ASCII, so the text is already in the 8-bit code page the interpreter takes.
void soundPlay(std::string_view file) { media::mciSendString(playCommand(file)); }
void soundClose(std::string_view file) { media::mciSendString(closeCommand(file)); }

}  // namespace sound
