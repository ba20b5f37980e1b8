#pragma once
// The synthesizers for MIDI playbacks: the first loads the soundfont, the others play it without a copy of
// their own; more are made on demand, each lent to one playback at a time and reset when it comes back.
// When no MIDI sounds for a while, all of them and the soundfont go, and the next MIDI play loads anew.

#include "media/Synth.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace media {

class SynthPool {
public:
    SynthPool(std::string soundfont, double sampleRate, std::size_t initialSize);
    ~SynthPool();
    SynthPool(const SynthPool&) = delete;
    SynthPool& operator=(const SynthPool&) = delete;

    // Loads the soundfont into the first synthesizers. Slow; on the loading thread, while the state is
    // Loading and nothing else touches the pool.
    void load();
    // Frees every synthesizer and the soundfont and hands the memory back to the system; the state goes
    // back to Loading (nothing loaded). Only while nothing is lent. Thread-safety: the worker only.
    void unload();

    // Loading: nothing loaded yet (or any more), or loading now. Failed stays: the soundfont did not load.
    enum class State { Loading, Ready, Failed };
    // Thread-safety: any thread.
    State state() const { return m_state.load(std::memory_order_acquire); }

    // A free synthesizer, or a new one when all are lent; nullptr when the soundfont did not load.
    // Thread-safety: the worker only, after load() has finished.
    std::unique_ptr<Synth> acquire();
    // Takes a synthesizer back; it must already be reset. Thread-safety: the worker only.
    void release(std::unique_ptr<Synth> synth);

    std::size_t created() const
    {
        const std::lock_guard lock(m_mutex);
        return m_created;
    }
    // How many are lent to playbacks now. Thread-safety: any thread.
    std::size_t lent() const
    {
        const std::lock_guard lock(m_mutex);
        return m_created - m_free.size();
    }

private:
    void freeAll();

    std::string m_soundfont;
    double m_sampleRate;
    std::size_t m_initialSize;
    std::atomic<State> m_state{State::Loading};
    mutable std::mutex m_mutex;  // load() fills m_free on the loading thread; the worker takes from it later
    std::vector<std::unique_ptr<Synth>> m_free;
    const Synth* m_owner = nullptr;  // the one that loaded the soundfont, in m_free or lent; freed last
    std::size_t m_created = 0;
};

}  // namespace media
