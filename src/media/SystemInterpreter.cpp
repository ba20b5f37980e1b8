#include "media/SystemInterpreter.h"

#include "media/StreamIdentity.h"

namespace media {
namespace {

// Without a word from the program (its window never drawn), the output opens after this long anyway.
constexpr std::chrono::milliseconds kOutputHold{2000};

EngineConfig systemConfig()
{
    EngineConfig config;
    // The title plays no MIDI and the Normal and Strong screens only at a match's end: the soundfont loads
    // for the first MIDI play (tens of milliseconds) and goes again once MIDI has ended; one synthesizer
    // comes with it, the others only when songs sound together.
    config.soundfontDelay = EngineConfig::kNever;
    config.synths = 1;
    config.outputHold = kOutputHold;
    config.stream = streamIdentity();
    return config;
}

}  // namespace

SystemInterpreter::SystemInterpreter() : m_engine(systemConfig()), m_commands(m_engine) {}

}  // namespace media
