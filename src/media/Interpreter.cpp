/*
 * Forwards command texts through one process-wide pointer, neither owned nor locked, so an
 * interpreter must be uninstalled before it is destroyed.
 */
#include "media/Interpreter.h"

#include "media/MciError.h"

namespace media {
namespace {
Interpreter* g_interpreter = nullptr;
}

Interpreter* installInterpreter(Interpreter* interpreter)
{
    Interpreter* previous = g_interpreter;
    g_interpreter = interpreter;
    return previous;
}

int mciSendString(std::string_view command) { return g_interpreter ? g_interpreter->send(command) : DeviceNotReady; }

}  // namespace media
