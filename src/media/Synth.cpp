#include "media/Synth.h"

#include <fluidsynth.h>

#include <cstdlib>
#include <mutex>

namespace media {
namespace {

void discardLogMessage(int, const char*, void*) {}

}  // namespace

void silenceSynthLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
            fluid_set_log_function(level, &discardLogMessage, nullptr);
        }
    });
}

std::string defaultSoundfontPath()
{
    const char* chosen = std::getenv("TAMAROKU_SOUNDFONT");
    if (chosen != nullptr && *chosen != '\0') return chosen;
    return "/usr/share/sounds/sf2/default-GM.sf2";
}

std::unique_ptr<Synth> Synth::create(const std::string& soundfont, double sampleRate)
{
    silenceSynthLog();
    auto synth = std::make_unique<Synth>(Key{});
    synth->m_settings = new_fluid_settings();
    if (synth->m_settings == nullptr) return nullptr;
    fluid_settings_t* settings = synth->m_settings;
    fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
    fluid_settings_setnum(settings, "synth.gain", kGain);
    // A song's end or its reset message must not touch anything but its own synthesizer.
    fluid_settings_setint(settings, "player.reset-synth", 0);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 0);
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    synth->m_synth = new_fluid_synth(settings);
    if (synth->m_synth == nullptr) return nullptr;
    if (fluid_synth_sfload(synth->m_synth, soundfont.c_str(), 1) == FLUID_FAILED) return nullptr;
    return synth;
}

Synth::~Synth()
{
    if (m_synth != nullptr) delete_fluid_synth(m_synth);
    if (m_settings != nullptr) delete_fluid_settings(m_settings);
}

void Synth::reset() { fluid_synth_system_reset(m_synth); }

}  // namespace media
