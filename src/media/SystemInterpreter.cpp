#include "media/SystemInterpreter.h"

#include "media/CommandInterpreter.h"
#include "media/SilentEngine.h"

namespace media {
namespace {

class SystemInterpreter final : public Interpreter {
public:
    SystemInterpreter() : m_commands(m_engine) {}
    int send(std::string_view command) override { return m_commands.send(command); }

private:
    SilentEngine m_engine;
    CommandInterpreter m_commands;
};

}  // namespace

std::unique_ptr<Interpreter> makeSystemInterpreter() { return std::make_unique<SystemInterpreter>(); }

}  // namespace media
