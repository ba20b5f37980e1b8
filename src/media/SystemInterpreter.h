#pragma once
// The interpreter the program installs at start: command parsing over the process's audio engine.

#include "media/Interpreter.h"
#include "media/command/CommandInterpreter.h"
#include "media/engine/AudioEngine.h"

namespace media {

class SystemInterpreter final : public Interpreter {
public:
    SystemInterpreter();
    int send(std::string_view command) override { return m_commands.send(command); }

    // The sound output (SDL, and the sound server behind it) waits until the program's first window
    // is on screen, or at most a couple of seconds; plays asked for before then start when it opens.
    // Thread-safety: any thread.
    void openOutputNow() { m_engine.openOutputNow(); }

    // Stops the sound, waiting at most `limit`; false when the media side is stuck and the process must
    // end without destroying this interpreter (AudioEngine::shutdown). User-interface thread only.
    bool shutdown(std::chrono::milliseconds limit) { return m_engine.shutdown(limit); }

private:
    AudioEngine m_engine;  // SDL2 output, falling back to the dummy driver and then to a paced thread
    CommandInterpreter m_commands;
};

}  // namespace media
