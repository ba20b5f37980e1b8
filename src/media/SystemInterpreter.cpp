#include "media/SystemInterpreter.h"

#include "media/AudioEngine.h"
#include "media/CommandInterpreter.h"

namespace media {
namespace {

// The game's first MIDI music comes long after its start; the soundfont need not compete with it.
constexpr std::chrono::milliseconds kSoundfontDelay{1000};

EngineConfig systemConfig()
{
    EngineConfig config;
    config.soundfontDelay = kSoundfontDelay;
    return config;
}

class SystemInterpreter final : public Interpreter {
public:
    SystemInterpreter() : m_engine(systemConfig()), m_commands(m_engine) {}
    int send(std::string_view command) override { return m_commands.send(command); }

private:
    AudioEngine m_engine;  // SDL2 output, falling back to the dummy driver and then to a paced thread
    CommandInterpreter m_commands;
};

}  // namespace

std::unique_ptr<Interpreter> makeSystemInterpreter() { return std::make_unique<SystemInterpreter>(); }

}  // namespace media
