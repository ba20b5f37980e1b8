#include "media/SynthPool.h"

#include <algorithm>
#include <mutex>

#include <malloc.h>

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
    const std::lock_guard lock(m_mutex);
    m_wanted |= programs;
}

bool SynthPool::bring(ProgramSet programs)
{
    programs &= ~m_loaded;
    if (programs.none()) return true;
    const SoundfontPart part = m_index->part(programs);
    if (part.presets() > 0) {
        _fluid_sfont_t* soundfont = m_keeper->load(part);
        if (soundfont == nullptr) return false;
        m_soundfonts.push_back(soundfont);
    }
    m_loaded |= programs;  // a program with no preset needs none: its songs fall back as with the whole file
    return true;
}

bool SynthPool::lendAll(Synth& synth) const
{
    for (_fluid_sfont_t* soundfont : m_soundfonts) {
        if (!synth.has(soundfont) && !synth.borrow(soundfont)) return false;
    }
    return true;
}

void SynthPool::load()
{
    keepHeapTrimmable();
    ProgramSet wanted;
    {
        const std::lock_guard lock(m_mutex);
        wanted = withFirstProgram(m_wanted);
        m_wanted.reset();
    }
    m_index = SoundfontIndex::open(m_soundfont);
    m_keeper = Synth::createKeeper(m_sampleRate);
    bool loaded = false;
    if (m_keeper && m_index) {
        loaded = bring(wanted);
    } else if (m_keeper) {
        if (_fluid_sfont_t* whole = m_keeper->load(m_soundfont)) {
            m_soundfonts.push_back(whole);
            m_loaded.set();
            loaded = true;
        }
    }
    std::vector<std::unique_ptr<Synth>> made;
    while (loaded && made.size() < m_initialSize) {
        std::unique_ptr<Synth> synth = Synth::createEmpty(m_sampleRate);
        if (!synth || !lendAll(*synth)) break;
        made.push_back(std::move(synth));
    }
    if (made.empty()) forgetSoundfont();
    {
        const std::lock_guard lock(m_mutex);
        m_created = made.size();
        const Clock::time_point now = Clock::now();
        for (auto& synth : made) m_free.push_back({std::move(synth), now});
    }
    m_state.store(made.empty() ? State::Failed : State::Ready, std::memory_order_release);
    // The soundfont's parse tables are freed once its presets are built, below the presets in the heap
    // where no automatic trim reaches: hand those pages back, after the plays may go.
    malloc_trim(0);
}

void SynthPool::freeAll()
{
    std::vector<Unused> gone;
    {
        const std::lock_guard lock(m_mutex);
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
    m_soundfonts.clear();
    m_loaded.reset();
    m_keeper.reset();
    m_index.reset();
}

void SynthPool::unload()
{
    if (state() != State::Ready || lent() != 0) return;
    freeAll();
    // The soundfont's megabytes would otherwise sit in the heap's free lists, still counted against the program.
    malloc_trim(0);
    m_state.store(State::Loading, std::memory_order_release);
}

std::unique_ptr<Synth> SynthPool::acquire(const ProgramSet& programs)
{
    if (state() != State::Ready) return nullptr;
    std::unique_ptr<Synth> synth;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            synth = std::move(m_free.back().synth);
            m_free.pop_back();
        }
    }
    if (!synth) {
        synth = Synth::createEmpty(m_sampleRate);
        if (!synth) return nullptr;
        const std::lock_guard lock(m_mutex);
        ++m_created;
    }
    if (m_index) {
        const std::size_t before = m_soundfonts.size();
        static_cast<void>(bring(withFirstProgram(programs)));
        if (m_soundfonts.size() > before) malloc_trim(0);
    }
    // A song whose presets do not load still plays, falling back as FluidSynth does for a missing preset.
    static_cast<void>(lendAll(*synth));
    return synth;
}

void SynthPool::release(std::unique_ptr<Synth> synth)
{
    if (!synth) return;
    const std::lock_guard lock(m_mutex);
    m_free.push_back({std::move(synth), Clock::now()});
}

std::optional<SynthPool::Clock::time_point> SynthPool::unusedSince() const
{
    const std::lock_guard lock(m_mutex);
    std::optional<Clock::time_point> oldest;
    for (const Unused& unused : m_free) oldest = oldest ? std::min(*oldest, unused.since) : unused.since;
    return oldest;
}

void SynthPool::freeUnusedSince(Clock::time_point time)
{
    std::vector<Unused> gone;
    {
        const std::lock_guard lock(m_mutex);
        const auto stays = std::stable_partition(m_free.begin(), m_free.end(),
                                                 [time](const Unused& unused) { return unused.since > time; });
        gone.insert(gone.end(), std::make_move_iterator(stays), std::make_move_iterator(m_free.end()));
        m_free.erase(stays, m_free.end());
        m_created -= gone.size();
    }
    if (gone.empty()) return;
    gone.clear();
    malloc_trim(0);
}

}  // namespace media
