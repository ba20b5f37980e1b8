#pragma once
// How the audio stream introduces itself to the desktop's sound server, so that a volume mixer lists it
// by the program's name and icon instead of as an anonymous SDL stream.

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

// PULSE_PROP with `application.icon_name` in front of whatever the user put there (a later key wins, so
// the user's own still does), for as long as the scope lives; then the variable is as it was. libpulse
// reads it when SDL connects, and SDL has no hint for the icon. The environment belongs to the whole
// process: use it only around the output's opening, never while another thread starts a program.
class ScopedPulseProperties {
public:
    explicit ScopedPulseProperties(const std::string& iconName);
    ~ScopedPulseProperties();
    ScopedPulseProperties(const ScopedPulseProperties&) = delete;
    ScopedPulseProperties& operator=(const ScopedPulseProperties&) = delete;

private:
    bool m_changed = false;
    std::optional<std::string> m_previous;
};

// The identity as SDL's audio hints (a variable the user set in the environment still wins) and as
// PULSE_PROP, for the opening of an output. Worker thread.
class StreamIdentityScope {
public:
    explicit StreamIdentityScope(const SdlLibrary& sdl);

private:
    ScopedPulseProperties m_pulse;
};

}  // namespace media
