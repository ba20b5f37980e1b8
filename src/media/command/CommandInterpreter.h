#pragma once
// Parses `play "name"` and `close "name"` (quotes optional) and hands them to an engine.

#include "media/Interpreter.h"
#include "media/command/Engine.h"

#include <optional>
#include <string>
#include <string_view>

namespace media {

struct Command {
    enum class Verb { Play, Close };
    Verb verb;
    std::string name;
};

// Returns the parsed command, or the MciError that rejects the text.
struct ParseResult {
    std::optional<Command> command;
    int error = 0;
};
ParseResult parseCommand(std::string_view text);

class CommandInterpreter final : public Interpreter {
public:
    explicit CommandInterpreter(Engine& engine) : m_engine(engine) {}
    int send(std::string_view text) override;

private:
    Engine& m_engine;
};

}  // namespace media
