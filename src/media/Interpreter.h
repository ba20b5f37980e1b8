#pragma once
// The media command interpreter: takes short command texts and returns an error code (0 = success).

#include <string_view>

namespace media {

class Interpreter {
public:
    virtual ~Interpreter() = default;
    // Thread-safety: called from the user-interface thread only; must return at once.
    virtual int send(std::string_view command) = 0;
};

// Routes mciSendString to `interpreter` (not owned); returns the one installed before. nullptr uninstalls.
Interpreter* installInterpreter(Interpreter* interpreter);

// Sends one command text to the installed interpreter. With none installed it returns DeviceNotReady.
int mciSendString(std::string_view command);

}  // namespace media
