#pragma once
// How the audio stream introduces itself to the desktop's sound server, so that a volume mixer lists it
// by the program's name and icon instead of as an anonymous SDL stream, and the desktop's policies for
// games (ducking, a volume per role) apply to it.

#include <optional>
#include <string>

namespace media {

struct SdlLibrary;

struct StreamIdentity {
    std::string application;  // the application's name, e.g. in the mixer's list
    std::string stream;       // the name of its one stream
    std::string iconName;     // an icon theme name, the desktop entry's Icon=
    std::string role;         // the stream's media role, e.g. "game"
};

// Set once at start, before the audio engine exists; read by the output when it opens.
void setStreamIdentity(StreamIdentity identity);
const StreamIdentity& streamIdentity();

// The value PULSE_PROP must have for the identity's icon and role to reach the sound server, where
// `users` is the user's own PULSE_PROP (nullptr: unset): `application.icon_name` and `media.role` in front
// of the user's keys, so that the user's still win (libpulse keeps the last value of a key). SDL has no
// hint for the icon, and SDL 2.26's PulseAudio backend drops its role hint. nullopt: nothing to add. The
// program sets it before any thread starts, since it changes the environment.
std::optional<std::string> pulseProperties(const StreamIdentity& identity, const char* users);

// The identity as SDL's audio hints, for the opening of an output (a variable the user set in the
// environment still wins). Worker thread.
void applyStreamHints(const SdlLibrary& sdl);

}  // namespace media
