#pragma once
// How the audio stream introduces itself to the desktop's sound server, so that a volume mixer lists it
// by the program's name and icon instead of as an anonymous SDL stream, and the desktop's policies for
// games (ducking, a volume per role) apply to it.

#include <string>

namespace media {

struct StreamIdentity {
    std::string application;  // the application's name, e.g. in the mixer's list
    std::string stream;       // the name of its one stream
    std::string iconName;     // an icon theme name, the desktop entry's Icon=
    std::string role;         // the stream's media role, e.g. "game"
};

}  // namespace media
