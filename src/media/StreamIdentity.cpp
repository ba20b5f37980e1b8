#include "media/StreamIdentity.h"

#include "media/SdlLibrary.h"

#include <cstdlib>
#include <utility>

namespace media {
namespace {

StreamIdentity& stored()
{
    static StreamIdentity identity;
    return identity;
}

// An icon name goes into PULSE_PROP between single quotes, which the parser ends at the next quote.
bool fitsInQuotes(const std::string& value)
{
    return !value.empty() && value.find_first_of("'\\") == std::string::npos;
}

}  // namespace

void setStreamIdentity(StreamIdentity identity) { stored() = std::move(identity); }

const StreamIdentity& streamIdentity() { return stored(); }

ScopedPulseProperties::ScopedPulseProperties(const std::string& iconName)
{
    if (!fitsInQuotes(iconName)) return;
    const char* previous = std::getenv("PULSE_PROP");
    if (previous != nullptr) m_previous = previous;
    std::string value = "application.icon_name='" + iconName + "'";
    if (m_previous && !m_previous->empty()) value += " " + *m_previous;
    m_changed = ::setenv("PULSE_PROP", value.c_str(), 1) == 0;
}

ScopedPulseProperties::~ScopedPulseProperties()
{
    if (!m_changed) return;
    if (m_previous) {
        ::setenv("PULSE_PROP", m_previous->c_str(), 1);
    } else {
        ::unsetenv("PULSE_PROP");
    }
}

StreamIdentityScope::StreamIdentityScope(const SdlLibrary& sdl) : m_pulse(streamIdentity().iconName)
{
    const StreamIdentity& identity = streamIdentity();
    const std::pair<const char*, const std::string*> hints[] = {
        {SDL_HINT_AUDIO_DEVICE_APP_NAME, &identity.application},
        {SDL_HINT_AUDIO_DEVICE_STREAM_NAME, &identity.stream},
        {SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, &identity.role},
    };
    for (const auto& [name, value] : hints) {
        if (!value->empty()) sdl.SDL_SetHint(name, value->c_str());
    }
}

}  // namespace media
