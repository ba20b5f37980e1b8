#include "media/midi/SynthPool.h"

#include "media/midi/FluidSynthLibrary.h"
#include "media/system/AddressSpace.h"
#include "media/system/HeapTrim.h"
#include "media/system/SoundLog.h"
#include "media/system/ThreadAnnotations.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>

#include <malloc.h>
#include <sys/stat.h>

namespace media {
namespace {

// glibc raises its heap-trim threshold to twice the largest block it has given back by unmapping (the
// soundfont's samples, megabytes); an emptied thread heap below that is then kept for good. A fixed
// threshold at the default keeps the adjustment off, so what the soundfont held goes back to the system.
void keepHeapTrimmable()
{
    static std::once_flag once;
    std::call_once(once, [] { static_cast<void>(mallopt(M_MMAP_THRESHOLD, 128 * 1024)); });
}

void reportSoundfont(SoundEventKind kind, const std::string& path, std::string detail)
{
    reportSoundWith([&] { return SoundEvent{kind, path, std::move(detail)}; });
}

// Why the first load came to nothing: no file at all, or one that neither the index nor FluidSynth took.
void reportNotLoaded(const std::string& path, const std::string& indexReason)
{
    if (!soundLogSet()) return;
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT)
        return reportSoundfont(SoundEventKind::NoSoundfont, path, {});
    if (fluidSynth() == nullptr)
        return reportSoundfont(SoundEventKind::SoundfontRefused, path, "FluidSynth's library is not installed");
    std::string detail = "FluidSynth could not load it";
    if (!indexReason.empty()) detail += " (" + indexReason + ")";
    reportSoundfont(SoundEventKind::SoundfontRefused, path, std::move(detail));
}

// What FluidSynth allocates, with room to spare, measured with version 2.3 at 48 kHz: a synthesizer that
// plays (its voices and effects) about 4 MB, one that only keeps soundfonts about 1 MB; a soundfont its
// sample data and some 25 times its preset data (zones and generators, about 3 KB for each zone).
constexpr std::uint64_t kPlayerBytes = std::uint64_t{8} << 20;
constexpr std::uint64_t kKeeperBytes = std::uint64_t{4} << 20;
constexpr std::uint64_t kPresetDataFactor = 40;
constexpr std::uint64_t kLoadSlack = std::uint64_t{1} << 20;

std::uint64_t loadBytes(std::uint64_t sampleBytes, std::uint64_t presetBytes)
{
    return (sampleBytes + kPresetDataFactor * presetBytes) / 2 * 3 + kLoadSlack;
}

// FluidSynth, and glib under it (the first synthesizer sets up libinstpatch, whose g_malloc aborts on
// failure), die of some failed allocations: what they will need must be there before they start.
void needMemory(std::uint64_t bytes)
{
    if (!canMap(bytes)) throw std::bad_alloc();
}

// glibc gives a thread its own heap at its first allocation and, while it cannot (no room left for the
// heap's reserve), maps a page for each allocation: FluidSynth's thousands of small ones would then need
// many times what is reckoned above.
void needOwnHeap()
{
    void* const probe = std::malloc(1);
    const bool own = probe != nullptr && malloc_usable_size(probe) < 1024;
    std::free(probe);
    if (!own) throw std::bad_alloc();
}

ProgramSet withFirstProgram(ProgramSet programs)
{
    programs.set(0);  // every channel's program until the song changes it, and the fallback of any other
    return programs;
}

}  // namespace

SynthPool::SynthPool(std::string soundfont, double sampleRate, std::size_t initialSize)
    : m_soundfont(std::move(soundfont)),
      m_sampleRate(sampleRate),
      m_initialSize(initialSize == 0 ? 1 : initialSize)
{}

SynthPool::~SynthPool() { freeAll(); }

void SynthPool::want(const ProgramSet& programs)
{
    const MutexLock lock(m_mutex);
    m_wanted |= programs;
}

bool SynthPool::covers(const ProgramSet& programs) const
{
    const State now = state();
    if (now != State::Ready) return now == State::Failed;
    const MutexLock lock(m_mutex);
    return (withFirstProgram(programs) & ~m_loaded).none();
}

void SynthPool::keep(_fluid_sfont_t* soundfont, const ProgramSet& programs)
{
    const MutexLock lock(m_mutex);
    if (soundfont != nullptr) m_soundfonts.push_back(soundfont);
    m_loaded |= programs;
}

bool SynthPool::bringWhole()
{
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(m_soundfont, error);
    // Without an index the preset data's share is unknown: twice the file covers a General MIDI one (the
    // whole of a 6 MB soundfont takes 11 MB).
    if (!error) needMemory(2 * fileBytes + kLoadSlack);
    _fluid_sfont_t* whole = m_keeper->load(m_soundfont);
    if (whole == nullptr) return false;
    m_index.reset();  // nothing is left to take apart
    keep(whole, ProgramSet().set());
    return true;
}

bool SynthPool::bring(ProgramSet programs)
{
    programs &= ~loadedPrograms();
    if (programs.none()) return true;
    if (!m_index) return bringWhole();
    const SoundfontPart part = m_index->part(programs);
    if (part.presets() == 0) {
        keep(nullptr, programs);  // a program with no preset needs none: its songs fall back as with the whole file
        return true;
    }
    needMemory(loadBytes(part.sampleBytes(), part.size() - part.sampleBytes()));
    if (_fluid_sfont_t* soundfont = m_keeper->load(part)) {
        keep(soundfont, programs);
        return true;
    }
    // FluidSynth refuses a part it cannot read (one whose presets name no sample data, say): the file it
    // was taken from it may read.
    return bringWhole();
}

bool SynthPool::lendAll(Synth& synth) const
{
    std::vector<_fluid_sfont_t*> soundfonts;
    {
        const MutexLock lock(m_mutex);
        soundfonts = m_soundfonts;
    }
    for (_fluid_sfont_t* soundfont : soundfonts) {
        if (!synth.has(soundfont) && !synth.borrow(soundfont)) return false;
    }
    return true;
}

bool SynthPool::load(bool evenUnwanted)
{
    keepHeapTrimmable();
    bool first = false;
    ProgramSet wanted;
    {
        const MutexLock lock(m_mutex);
        if (m_loading || state() == State::Failed) return false;  // the worker is unloading it now
        first = state() == State::Loading;
        wanted = first ? withFirstProgram(m_wanted) : m_wanted & ~m_loaded;
        const bool asked = first ? m_wanted.any() || evenUnwanted : wanted.any();
        m_wanted.reset();
        if (!asked) return false;
        m_loading = true;
    }
    try {
        needOwnHeap();
        if (first) {
            loadFirst(wanted);
        } else if (!bring(wanted)) {
            keep(nullptr, wanted);  // given up: its songs fall back as FluidSynth does for a missing preset
        }
    } catch (const std::bad_alloc&) {
        // Out of memory anywhere in the loading: MIDI stays silent, the playing songs play on.
        if (first) forgetSoundfont();
        reportSoundfont(SoundEventKind::SoundfontRefused, m_soundfont, "out of memory while loading it");
        m_state.store(State::Failed, std::memory_order_release);
    }
    {
        const MutexLock lock(m_mutex);
        m_loading = false;
    }
    // The soundfont's parse tables are freed once its presets are built, below the presets in the heap
    // where no automatic trim reaches: hand those pages back, after the plays may go.
    trimHeap();
    return true;
}

void SynthPool::loadFirst(ProgramSet wanted)
{
    SoundfontIndex::Refusal refusal = SoundfontIndex::Refusal::None;
    std::string reason;
    m_index = SoundfontIndex::open(m_soundfont, &refusal, soundLogSet() ? &reason : nullptr);
    if (refusal == SoundfontIndex::Refusal::BeyondLimits) {
        reportSoundfont(SoundEventKind::SoundfontRefused, m_soundfont, std::move(reason));
        m_state.store(State::Failed, std::memory_order_release);
        return;
    }
    // FluidSynth and the libraries under it are mapped first (tens of megabytes), so that the check sees
    // what is left after them; without the library no synthesizer is made and MIDI stays silent.
    static_cast<void>(fluidSynth());
    needMemory(kKeeperBytes);
    m_keeper = Synth::createKeeper(m_sampleRate);
    const bool loaded = m_keeper && (m_index ? bring(wanted) : bringWhole());
    std::vector<std::unique_ptr<Synth>> made;
    while (loaded && made.size() < m_initialSize && canMap(kPlayerBytes)) {
        std::unique_ptr<Synth> synth = Synth::createEmpty(m_sampleRate);
        if (!synth || !lendAll(*synth)) break;
        made.push_back(std::move(synth));
    }
    if (!loaded)
        reportNotLoaded(m_soundfont, reason);
    else if (made.empty())
        reportSoundfont(SoundEventKind::SoundfontRefused, m_soundfont, "FluidSynth made no synthesizer to play it");
    else
        reportSoundfont(SoundEventKind::SoundfontLoaded, m_soundfont,
                        m_index ? "in part: the presets of the songs so far, of " +
                                      std::to_string(m_index->presetCount()) + " in all"
                                : std::string("whole"));
    if (made.empty()) forgetSoundfont();
    {
        const MutexLock lock(m_mutex);
        m_created = made.size();
        const Clock::time_point now = Clock::now();
        for (auto& synth : made) m_free.push_back({std::move(synth), now});
    }
    m_state.store(made.empty() ? State::Failed : State::Ready, std::memory_order_release);
}

void SynthPool::freeAll()
{
    std::vector<Unused> gone;
    {
        const MutexLock lock(m_mutex);
        gone.swap(m_free);
        m_created -= gone.size();
        m_wanted.reset();
    }
    // The synthesizers give back what they borrowed before the keeper frees it.
    gone.clear();
    forgetSoundfont();
}

void SynthPool::forgetSoundfont()
{
    {
        const MutexLock lock(m_mutex);
        m_soundfonts.clear();
        m_loaded.reset();
    }
    m_keeper.reset();
    m_index.reset();
}

void SynthPool::unload()
{
    if (state() != State::Ready || lent() != 0) return;
    {
        const MutexLock lock(m_mutex);
        if (m_loading || m_wanted.any()) return;  // the loading thread has work to do with what is loaded
        m_loading = true;                         // and has none until this is done
    }
    freeAll();
    // The soundfont's megabytes would otherwise sit in the heap's free lists, still counted against the program.
    trimHeap();
    const MutexLock lock(m_mutex);
    m_state.store(State::Loading, std::memory_order_release);
    m_loading = false;
}

std::unique_ptr<Synth> SynthPool::acquire()
{
    if (state() != State::Ready) return nullptr;
    std::unique_ptr<Synth> synth;
    {
        const MutexLock lock(m_mutex);
        if (!m_free.empty()) {
            synth = std::move(m_free.back().synth);
            m_free.pop_back();
        }
    }
    if (!synth) {
        if (!canMap(kPlayerBytes)) return nullptr;  // no memory for another: this song stays silent
        synth = Synth::createEmpty(m_sampleRate);
        if (!synth) return nullptr;
        const MutexLock lock(m_mutex);
        ++m_created;
    }
    // A song whose presets do not load still plays, falling back as FluidSynth does for a missing preset.
    static_cast<void>(lendAll(*synth));
    return synth;
}

void SynthPool::release(std::unique_ptr<Synth> synth)
{
    if (!synth) return;
    const MutexLock lock(m_mutex);
    m_free.push_back({std::move(synth), Clock::now()});
}

std::optional<SynthPool::Clock::time_point> SynthPool::unusedSince() const
{
    const MutexLock lock(m_mutex);
    std::optional<Clock::time_point> oldest;
    for (const Unused& unused : m_free) oldest = oldest ? std::min(*oldest, unused.since) : unused.since;
    return oldest;
}

void SynthPool::freeUnusedSince(Clock::time_point time)
{
    std::vector<Unused> gone;
    {
        const MutexLock lock(m_mutex);
        const auto stays = std::stable_partition(m_free.begin(), m_free.end(),
                                                 [time](const Unused& unused) { return unused.since > time; });
        gone.insert(gone.end(), std::make_move_iterator(stays), std::make_move_iterator(m_free.end()));
        m_free.erase(stays, m_free.end());
        m_created -= gone.size();
    }
    if (gone.empty()) return;
    gone.clear();
    trimHeap();
}

}  // namespace media
