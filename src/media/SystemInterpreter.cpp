#include "media/SystemInterpreter.h"

namespace media {
namespace {

// Without a word from the program (its window never drawn), the output opens after this long anyway.
constexpr std::chrono::milliseconds kOutputHold{2000};

EngineConfig systemConfig()
{
    EngineConfig config;
    // The title plays no MIDI and a match only at its end: the soundfont loads for the first MIDI play (in
    // well under the length of a frame of the result's animation) and goes again once MIDI has ended.
    config.soundfontDelay = EngineConfig::kNever;
    config.synths = 1;
    config.outputHold = kOutputHold;
    return config;
}

}  // namespace

SystemInterpreter::SystemInterpreter() : m_engine(systemConfig()), m_commands(m_engine) {}

}  // namespace media
