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

}  // namespace

SynthPool::SynthPool(std::string soundfont, double sampleRate, std::size_t initialSize)
    : m_soundfont(std::move(soundfont)),
      m_sampleRate(sampleRate),
      m_initialSize(initialSize == 0 ? 1 : initialSize)
{}

SynthPool::~SynthPool() { freeAll(); }

void SynthPool::load()
{
    keepHeapTrimmable();
    std::vector<std::unique_ptr<Synth>> made;
    if (std::unique_ptr<Synth> owner = Synth::create(m_soundfont, m_sampleRate)) made.push_back(std::move(owner));
    while (!made.empty() && made.size() < m_initialSize) {
        std::unique_ptr<Synth> synth = Synth::createSharing(*made.front());
        if (!synth) break;
        made.push_back(std::move(synth));
    }
    {
        const std::lock_guard lock(m_mutex);
        m_owner = made.empty() ? nullptr : made.front().get();
        m_created = made.size();
        for (auto& synth : made) m_free.push_back(std::move(synth));
    }
    m_state.store(made.empty() ? State::Failed : State::Ready, std::memory_order_release);
    // The soundfont's parse tables (~2.7 MiB for TimGM6mb) are freed once its presets are built, below the
    // presets in the heap where no automatic trim reaches: hand those pages back, after the plays may go.
    malloc_trim(0);
}

void SynthPool::freeAll()
{
    std::vector<std::unique_ptr<Synth>> gone;
    const Synth* owner = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        gone.swap(m_free);
        m_created -= gone.size();
        owner = m_owner;
        if (m_created == 0) m_owner = nullptr;
    }
    // The ones that borrow the soundfont go before the one that holds it.
    std::stable_partition(gone.begin(), gone.end(),
                          [owner](const std::unique_ptr<Synth>& s) { return s.get() != owner; });
    gone.clear();
}

void SynthPool::unload()
{
    if (state() != State::Ready || lent() != 0) return;
    freeAll();
    // The soundfont's megabytes would otherwise sit in the heap's free lists, still counted against the program.
    malloc_trim(0);
    m_state.store(State::Loading, std::memory_order_release);
}

std::unique_ptr<Synth> SynthPool::acquire()
{
    if (state() != State::Ready) return nullptr;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            std::unique_ptr<Synth> synth = std::move(m_free.back());
            m_free.pop_back();
            return synth;
        }
    }
    std::unique_ptr<Synth> synth = m_owner != nullptr ? Synth::createSharing(*m_owner) : nullptr;
    if (synth) {
        const std::lock_guard lock(m_mutex);
        ++m_created;
    }
    return synth;
}

void SynthPool::release(std::unique_ptr<Synth> synth)
{
    if (!synth) return;
    const std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(synth));
}

}  // namespace media
