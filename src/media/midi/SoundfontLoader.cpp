#include "media/midi/SoundfontLoader.h"

#include "media/midi/SynthPool.h"
#include "media/system/ThreadPolicy.h"

#include <cstdlib>

namespace media {

SoundfontLoader::SoundfontLoader(SynthPool& pool, std::chrono::milliseconds delay, const std::atomic<bool>& stopping,
                                 WakeSignal& loaded, const ThreadStarter& starter)
    : m_pool(pool),
      m_stopping(stopping),
      m_loaded(loaded),
      m_thread(startThread(starter, ThreadRole::Loader, [this, delay] { run(delay); }))
{}

SoundfontLoader::~SoundfontLoader()
{
    m_soon.release();
    if (m_thread.joinable()) m_thread.join();
}

void SoundfontLoader::run(std::chrono::milliseconds delay)
{
    becomeBatchThread();
    // glibc makes a thread's own heap at its first allocation, and without one (no room left for it then)
    // maps a page for each allocation: made now, the loads' needs are what SynthPool reckons with.
    static void* (*const volatile allocate)(std::size_t) = &std::malloc;
    std::free(allocate(1));
    // Unless told to wait for a MIDI play, the soundfont loads once the program has drawn its first window.
    if (delay == std::chrono::milliseconds::max())
        m_soon.acquire();
    else
        static_cast<void>(m_soon.tryAcquireFor(delay));
    // The first time the soundfont loads even when no MIDI play has asked for it yet.
    for (bool first = true; !m_stopping.load(); first = false) {
        if (m_pool.load(first)) m_loaded.release();  // MIDI plays that waited for it can go now
        m_soon.acquire();
    }
}

}  // namespace media
