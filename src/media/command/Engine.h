#pragma once
// What the command interpreter drives: one playback per file name.

#include <string>

namespace media {

class Engine {
public:
    virtual ~Engine() = default;
    // Starts `name` from its beginning unless it is sounding; returns an MciError.
    // Thread-safety: user-interface thread only; never blocks on file I/O or decoding.
    virtual int play(const std::string& name) = 0;
    // Stops and releases `name` at once; a name that is not open is no error.
    // Thread-safety: user-interface thread only.
    virtual int close(const std::string& name) = 0;
};

}  // namespace media
