#pragma once
// The program's one stream identity (media/output/StreamIdentity.h), and what the environment must say for it.

#include "media/output/StreamIdentity.h"

#include <optional>
#include <string>

namespace media {

// Set once at start, before the audio engine exists, which hands it to its output.
void setStreamIdentity(StreamIdentity identity);
const StreamIdentity& streamIdentity();

// The value PULSE_PROP must have for the identity's icon and role to reach the sound server, where
// `users` is the user's own PULSE_PROP (nullptr: unset): `application.icon_name` and `media.role` in front
// of the user's keys, so that the user's still win (libpulse keeps the last value of a key). SDL has no
// hint for the icon, and SDL 2.26's PulseAudio backend drops its role hint. nullopt: nothing to add. The
// program sets it before any thread starts, since it changes the environment.
std::optional<std::string> pulseProperties(const StreamIdentity& identity, const char* users);

}  // namespace media
