/*
 * Builds FluidSynth synthesizers and manages which soundfonts they play. make() creates the
 * settings, the synthesizer and an extra soundfont loader whose callbacks read a SoundfontPart as
 * if it were a file. load() for a part passes it to those callbacks through t_loading, set just
 * for the length of the call. Soundfonts loaded here are listed in m_own and freed along with the
 * synthesizer, while borrowed ones are listed in m_borrowed and must be detached before it is
 * deleted.
 */
#include "media/midi/Synth.h"

#include "media/midi/FluidSynthLibrary.h"
#include "media/soundfont/SoundfontIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace media {
namespace {

void discardLogMessage(int, const char*, void*) {}

// A soundfont part reaches FluidSynth as a file of this name, read through the callbacks below from the
// part being loaded on this thread. No file can have the name: /dev/null is not a folder.
constexpr const char* kPartName = "/dev/null/tamaroku-soundfont-part";
// Being per thread, it lets loads on different threads each see their own part.
thread_local const SoundfontPart* t_loading = nullptr;

// An open part and its read position, made by openPart() and deleted by closePart(). The part
// itself is not owned and must outlast the handle.
struct PartFile {
    const SoundfontPart* part;
    std::uint64_t at = 0;
};

// Returning null for other names makes this loader give up, and FluidSynth tries its next one, so
// ordinary paths are still read from disk.
void* openPart(const char* name)
{
    if (t_loading == nullptr || std::strcmp(name, kPartName) != 0) return nullptr;  // a real file: not ours
    return new PartFile{t_loading};
}

int readPart(void* buffer, fluid_long_long_t count, void* handle)
{
    auto* file = static_cast<PartFile*>(handle);
    // A negative count is refused before the cast, which would turn it into a huge one. The
    // position moves only after a successful read.
    if (count < 0 || !file->part->read(file->at, buffer, static_cast<std::uint64_t>(count))) return FLUID_FAILED;
    file->at += static_cast<std::uint64_t>(count);
    return FLUID_OK;
}

int seekPart(void* handle, fluid_long_long_t offset, int origin)
{
    auto* file = static_cast<PartFile*>(handle);
    const auto size = static_cast<fluid_long_long_t>(file->part->size());
    fluid_long_long_t base = 0;
    if (origin == SEEK_CUR)
        base = static_cast<fluid_long_long_t>(file->at);
    else if (origin == SEEK_END)
        base = size;
    else if (origin != SEEK_SET)
        return FLUID_FAILED;
    // The limits are compared without first adding base and offset, so an extreme offset cannot
    // overflow. In a part of 100 bytes, -100 from the end lands on 0 and -101 is refused; landing
    // exactly on the end is allowed.
    if (offset < -base || offset > size - base) return FLUID_FAILED;
    file->at = static_cast<std::uint64_t>(base + offset);
    return FLUID_OK;
}

fluid_long_long_t tellPart(void* handle) { return static_cast<fluid_long_long_t>(static_cast<PartFile*>(handle)->at); }

int closePart(void* handle)
{
    delete static_cast<PartFile*>(handle);
    return FLUID_OK;
}

}  // namespace

void silenceSynthLog()
{
    // The one attempt is used up even when the library is absent; later calls then do nothing.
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
    // A variable set to nothing counts as not set.
    if (chosen != nullptr && *chosen != '\0') return chosen;
    return "/usr/share/sounds/sf2/default-GM.sf2";
}

std::unique_ptr<Synth> Synth::createEmpty(double sampleRate) { return make(sampleRate, false); }

std::unique_ptr<Synth> Synth::createKeeper(double sampleRate) { return make(sampleRate, true); }

// Each early return destroys the half-built object, and the destructor skips handles that are
// still null.
std::unique_ptr<Synth> Synth::make(double sampleRate, bool keeper)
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
    // Samples are read in full during the load, not when a program change first needs them. That
    // keeps file reading out of playback, and a part could not be read later anyway, since
    // t_loading is null by then.
    fluid->fluid_settings_setint(settings, "synth.dynamic-sample-loading", 0);
    fluid->fluid_settings_setint(settings, "synth.lock-memory", 0);
    if (keeper) {
        fluid->fluid_settings_setint(settings, "synth.polyphony", 1);
        fluid->fluid_settings_setint(settings, "synth.reverb.active", 0);
        fluid->fluid_settings_setint(settings, "synth.chorus.active", 0);
    }
    synth->m_synth = fluid->new_fluid_synth(settings);
    if (synth->m_synth == nullptr) return nullptr;
    // FluidSynth's own loader, reading soundfont parts instead of files; it goes with the synthesizer.
    fluid_sfloader_t* parts = fluid->new_fluid_defsfloader(settings);
    if (parts == nullptr ||
        fluid->fluid_sfloader_set_callbacks(parts, &openPart, &readPart, &seekPart, &tellPart, &closePart) != FLUID_OK)
        return nullptr;
    fluid->fluid_synth_add_sfloader(synth->m_synth, parts);
    return synth;
}

std::unique_ptr<Synth> Synth::create(const std::string& soundfont, double sampleRate)
{
    std::unique_ptr<Synth> synth = createEmpty(sampleRate);
    if (!synth || synth->load(soundfont) == nullptr) return nullptr;
    return synth;
}

Synth::~Synth()
{
    // Borrowed soundfonts stay with their owners: FluidSynth would otherwise free them with this synthesizer.
    dropBorrowed();
    // The synthesizer goes before the settings it was created from, which must outlive it.
    if (m_synth != nullptr) m_fluid.delete_fluid_synth(m_synth);
    if (m_settings != nullptr) m_fluid.delete_fluid_settings(m_settings);
}

// Turns the id a load returned into the soundfont's pointer, the form in which other synthesizers
// borrow it, and records it as this one's own.
fluid_sfont_t* Synth::loaded(int id)
{
    if (id == FLUID_FAILED) return nullptr;
    fluid_sfont_t* soundfont = m_fluid.fluid_synth_get_sfont_by_id(m_synth, id);
    if (soundfont != nullptr) m_own.push_back(soundfont);
    return soundfont;
}

fluid_sfont_t* Synth::load(const std::string& soundfont)
{
    // The load runs on this thread alone (the setting is this thread's): faster, and no idle threads after it.
    if (m_fluid.omp_set_num_threads != nullptr) m_fluid.omp_set_num_threads(1);
    return loaded(m_fluid.fluid_synth_sfload(m_synth, soundfont.c_str(), 1));
}

fluid_sfont_t* Synth::load(const SoundfontPart& part)
{
    if (m_fluid.omp_set_num_threads != nullptr) m_fluid.omp_set_num_threads(1);
    // Cleared straight after the call so that no later open can reach a part its caller may have
    // destroyed.
    t_loading = &part;
    const int id = m_fluid.fluid_synth_sfload(m_synth, kPartName, 1);
    t_loading = nullptr;
    return loaded(id);
}

// Recorded only once FluidSynth has accepted it, so dropBorrowed() removes just what was really
// added.
bool Synth::borrow(fluid_sfont_t* soundfont)
{
    if (m_fluid.fluid_synth_add_sfont(m_synth, soundfont) == FLUID_FAILED) return false;
    m_borrowed.push_back(soundfont);
    return true;
}

// Compares pointers, not contents: the same file loaded twice counts as two soundfonts.
bool Synth::has(const fluid_sfont_t* soundfont) const
{
    return std::find(m_own.begin(), m_own.end(), soundfont) != m_own.end() ||
           std::find(m_borrowed.begin(), m_borrowed.end(), soundfont) != m_borrowed.end();
}

// Removing detaches a soundfont without freeing it, so the owner's pointer stays good. With the
// list emptied, the destructor's call after an explicit one has nothing to do.
void Synth::dropBorrowed()
{
    for (fluid_sfont_t* soundfont : m_borrowed) m_fluid.fluid_synth_remove_sfont(m_synth, soundfont);
    m_borrowed.clear();
}

// The soundfonts stay loaded or borrowed, so the next song needs no new load for them.
void Synth::reset() { m_fluid.fluid_synth_system_reset(m_synth); }

}  // namespace media
