#include "media/SystemInterpreter.h"

namespace media {
namespace {

// The game's first MIDI music comes long after its start; the soundfont need not compete with it.
constexpr std::chrono::milliseconds kSoundfontDelay{1000};
// Without a word from the program (its window never drawn), the output opens after this long anyway.
constexpr std::chrono::milliseconds kOutputHold{2000};

EngineConfig systemConfig()
{
    EngineConfig config;
    config.soundfontDelay = kSoundfontDelay;
    config.outputHold = kOutputHold;
    return config;
}

}  // namespace

SystemInterpreter::SystemInterpreter() : m_engine(systemConfig()), m_commands(m_engine) {}

}  // namespace media
