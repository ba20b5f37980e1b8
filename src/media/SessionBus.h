#pragma once
// SDL opens a D-Bus session connection when its audio starts. With no bus address in the environment,
// libdbus then forks a helper to launch a bus: a fork from a process full of threads, whose child can
// hang on a lock another thread held (as it does under the sanitizers), and the exit with it.

#include <optional>
#include <string>

namespace media {

// Where the user's session bus listens when the desktop gives no address: $XDG_RUNTIME_DIR/bus, or
// /run/user/<uid>/bus without that variable.
std::string userBusAddress();

// What DBUS_SESSION_BUS_ADDRESS must be set to when its value is `given` (nullptr: unset): nothing for an
// address the desktop gave; userBusAddress() for none or an empty one, so that a desktop's bus there is
// found as before, and without one a connection fails at once instead of launching a bus. The program
// sets it before any thread starts, since it changes the environment.
std::optional<std::string> busAddressInPlaceOf(const char* given);

}  // namespace media
