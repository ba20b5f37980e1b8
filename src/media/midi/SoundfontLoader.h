#pragma once
// The loading thread: loads the soundfont, or the part of it a song needs, into a synthesizer pool when
// asked, so that no other play waits for it, and wakes the worker when it has.

#include "media/system/ThreadStart.h"
#include "media/system/WakeSignal.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace media {

class SynthPool;

class SoundfontLoader {
public:
    // Starts the thread through `starter`. Unless `delay` is EngineConfig::kNever (wait for a MIDI play),
    // the soundfont loads after `delay` even when no MIDI play has asked for it yet. `stopping` ends its
    // loop; `loaded` is posted after each load that let MIDI plays go.
    SoundfontLoader(SynthPool& pool, std::chrono::milliseconds delay, const std::atomic<bool>& stopping,
                    WakeSignal& loaded, const ThreadStarter& starter = {});
    // Wakes the thread (after `stopping` was set, for good) and waits for it.
    ~SoundfontLoader();
    SoundfontLoader(const SoundfontLoader&) = delete;
    SoundfontLoader& operator=(const SoundfontLoader&) = delete;

    // Asks for the next load now. Thread-safety: any thread.
    void ask() { m_soon.release(); }
    // Whether its thread runs: false when none could be had, and nothing will load.
    bool running() const { return m_thread.joinable(); }

private:
    void run(std::chrono::milliseconds delay);

    SynthPool& m_pool;
    const std::atomic<bool>& m_stopping;
    WakeSignal& m_loaded;
    WakeSignal m_soon;
    std::thread m_thread;  // last: it starts once everything above exists
};

}  // namespace media
