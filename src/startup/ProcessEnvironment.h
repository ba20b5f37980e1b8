#pragma once
// The one place where the program changes its own environment: at the top of main, before the first
// thread of any library starts (Qt's, SDL's, FluidSynth's), once, and never afterwards. setenv may move
// the environment while another thread's getenv reads it, and glibc makes no promise there: the game
// crashed so. The programs the game starts get the user's environment, kept aside before the change.

#include "media/StreamIdentity.h"
#include "shell/Environment.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace startup {

struct GameEnvironment {
    media::StreamIdentity stream;  // its icon and role go to the sound server through PULSE_PROP
    // Set only where the user has no value (or an empty one): the tests' QT_QPA_PLATFORM.
    std::vector<std::pair<std::string, std::string>> defaults;
};

struct Change {
    std::string name;
    std::string value;
    bool operator==(const Change&) const = default;
};

// Whether the system has the locale `name` and, if so, whether its characters are UTF-8.
enum class LocaleKind { Missing, Other, Utf8 };
using LocaleLookup = std::function<LocaleKind(const std::string& name)>;
LocaleKind systemLocale(const std::string& name);

// Qt works in UTF-8 and, started in another character set (the C locale of a bare terminal or a service),
// switches its own LC_CTYPE to UTF-8 and warns on every start. The change that gives Qt a UTF-8 LC_CTYPE
// from the start, in the language the user chose: none where the user's character set is UTF-8 already;
// otherwise LC_CTYPE (or LC_ALL, which overrides it, where the user set that) as the user's locale in
// UTF-8, or C.UTF-8 where the system lacks that.
std::optional<Change> utf8CharactersFor(const shell::Environment& user, const LocaleLookup& lookup);

// What the game sets in an environment the user gave as `user`, in order: the session bus address when
// there is none, Qt's font switches, a UTF-8 character set, the sound server's properties (the user's own
// keys after ours), and the defaults the user did not set.
std::vector<Change> changesFor(const shell::Environment& user, const GameEnvironment& game,
                               const LocaleLookup& lookup = systemLocale);

// Under a limit on the address space (ulimit -v), has every thread share the one heap: glibc gives each
// thread that allocates a heap of its own, reserving 64 MiB of address space for it (and needing 128 MiB
// free to place it), and a handful of threads (Qt's, the sound's) would use up such a limit long before
// the game's memory does. Without a limit nothing changes. True when it did; before any thread starts.
bool shareOneHeapUnderAddressLimit();

// Keeps the process's environment as the user's (shell::setUserEnvironment), less the launcher's startup
// tokens, which were meant for this program alone, then makes changesFor() in the process's own. Call it
// first in main, while the process has a single thread, and only once: a second call changes nothing
// and returns false. The heap is set up for an address-space limit then too (shareOneHeapUnderAddressLimit).
bool prepareProcessEnvironment(const GameEnvironment& game);

}  // namespace startup
