/*
 * Holds the process's single stream identity and builds PULSE_PROP text from its icon name and
 * role, leaving the environment itself untouched.
 */
#include "media/StreamIdentity.h"

#include <utility>

namespace media {
namespace {

StreamIdentity& stored()
{
    static StreamIdentity identity;
    return identity;
}

// A value goes into PULSE_PROP between single quotes, which the parser ends at the next quote.
bool fitsInQuotes(const std::string& value)
{
    return !value.empty() && value.find_first_of("'\\") == std::string::npos;
}

}  // namespace

// No lock guards this assignment, and streamIdentity() returns a reference to the same object, so
// no other thread may be reading it meanwhile.
void setStreamIdentity(StreamIdentity identity) { stored() = std::move(identity); }

const StreamIdentity& streamIdentity() { return stored(); }

std::optional<std::string> pulseProperties(const StreamIdentity& identity, const char* users)
{
    std::string ours;
    const std::pair<const char*, const std::string*> keys[] = {
        {"application.icon_name", &identity.iconName},
        {"media.role", &identity.role},
    };
    for (const auto& [key, value] : keys) {
        // An unfit value drops only its own key: icon "a'b" with role "game" yields just
        // media.role='game'.
        if (!fitsInQuotes(*value)) continue;
        if (!ours.empty()) ours += ' ';
        ours += std::string(key) + "='" + *value + "'";
    }
    if (ours.empty()) return std::nullopt;
    if (users != nullptr && users[0] != '\0') ours += std::string(" ") + users;
    return ours;
}

}  // namespace media
