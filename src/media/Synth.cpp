/*
 * Creates and frees FluidSynth synthesizers, each with its own settings. One path loads a
 * soundfont from disk, the other attaches the soundfont of an existing synthesizer; both start
 * from createEmpty. When a step fails, nullptr is returned and the destructor frees whatever was
 * already made.
 */
#include "media/Synth.h"

#include "media/FluidSynthLibrary.h"

#include <cstdlib>
#include <mutex>

namespace media {
namespace {

void discardLogMessage(int, const char*, void*) {}

}  // namespace

// Runs its body once per process; concurrent callers wait for the first to finish, so no
// synthesizer is created before the log functions are in place.
void silenceSynthLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const FluidSynthLibrary* fluid = fluidSynth();
        if (fluid == nullptr) return;
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
            fluid->fluid_set_log_function(level, &discardLogMessage, nullptr);
        }
    });
}

std::string defaultSoundfontPath()
{
    const char* chosen = std::getenv("TAMAROKU_SOUNDFONT");
    if (chosen != nullptr && *chosen != '\0') return chosen;
    return "/usr/share/sounds/sf2/default-GM.sf2";
}

std::unique_ptr<Synth> Synth::createEmpty(double sampleRate)
{
    const FluidSynthLibrary* fluid = fluidSynth();
    if (fluid == nullptr) return nullptr;
    silenceSynthLog();
    auto synth = std::make_unique<Synth>(Key{}, *fluid);
    synth->m_sampleRate = sampleRate;
    synth->m_settings = fluid->new_fluid_settings();
    if (synth->m_settings == nullptr) return nullptr;
    fluid_settings_t* settings = synth->m_settings;
    fluid->fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
    fluid->fluid_settings_setnum(settings, "synth.gain", kGain);
    // A song's end or its reset message must not touch anything but its own synthesizer.
    fluid->fluid_settings_setint(settings, "player.reset-synth", 0);
    // The player advances with the frames rendered, not with the wall clock, so song position
    // follows the audio produced.
    fluid->fluid_settings_setstr(settings, "player.timing-source", "sample");
    // Samples are loaded together with the soundfont, so a later program change does not have to
    // read them from disk.
    fluid->fluid_settings_setint(settings, "synth.dynamic-sample-loading", 0);
    fluid->fluid_settings_setint(settings, "synth.lock-memory", 0);
    synth->m_synth = fluid->new_fluid_synth(settings);
    if (synth->m_synth == nullptr) return nullptr;
    return synth;
}

std::unique_ptr<Synth> Synth::create(const std::string& soundfont, double sampleRate)
{
    std::unique_ptr<Synth> synth = createEmpty(sampleRate);
    // The load runs on this thread alone (the setting is this thread's): faster, and no idle threads after it.
    if (synth && synth->m_fluid.omp_set_num_threads != nullptr) synth->m_fluid.omp_set_num_threads(1);
    if (!synth || synth->m_fluid.fluid_synth_sfload(synth->m_synth, soundfont.c_str(), 1) == FLUID_FAILED) return nullptr;
    return synth;
}

// The result uses the owner's soundfont without owning it, so it must be destroyed before the
// owner.
std::unique_ptr<Synth> Synth::createSharing(const Synth& owner)
{
    fluid_sfont_t* soundfont = owner.m_fluid.fluid_synth_get_sfont(owner.m_synth, 0);
    if (soundfont == nullptr) return nullptr;
    std::unique_ptr<Synth> synth = createEmpty(owner.m_sampleRate);
    if (!synth || synth->m_fluid.fluid_synth_add_sfont(synth->m_synth, soundfont) == FLUID_FAILED) return nullptr;
    // Recorded only once the soundfont is attached, so the destructor never removes one that was
    // not added.
    synth->m_borrowed = soundfont;
    return synth;
}

Synth::~Synth()
{
    // A borrowed soundfont stays with its owner: FluidSynth would otherwise free it with this synthesizer.
    if (m_borrowed != nullptr) m_fluid.fluid_synth_remove_sfont(m_synth, m_borrowed);
    // The synthesizer goes before the settings it was created from, since it may still refer to
    // them.
    if (m_synth != nullptr) m_fluid.delete_fluid_synth(m_synth);
    if (m_settings != nullptr) m_fluid.delete_fluid_settings(m_settings);
}

// Silences notes and restores channel defaults but keeps the soundfont, so the synthesizer can
// serve another song.
void Synth::reset() { m_fluid.fluid_synth_system_reset(m_synth); }

}  // namespace media
