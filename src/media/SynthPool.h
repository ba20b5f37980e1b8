#pragma once
// The synthesizers for MIDI playbacks, and the soundfont they play. Only the presets the songs asked for
// so far can choose are loaded (see SoundfontIndex): the first load brings those of the first song, and a
// song that can choose others brings a part with them. A keeper that never plays holds every part; the
// synthesizers borrow them, without a copy of their own. Synthesizers are made on demand, each lent to
// one playback at a time and reset when it comes back; one left unused for a while goes. When no MIDI
// sounds for a while, all of them and the soundfont go, and the next MIDI play loads anew. A soundfont
// that cannot be taken apart is loaded whole.

#include "media/SoundfontIndex.h"
#include "media/Synth.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct _fluid_sfont_t;

namespace media {

class SynthPool {
public:
    SynthPool(std::string soundfont, double sampleRate, std::size_t initialSize);
    ~SynthPool();
    SynthPool(const SynthPool&) = delete;
    SynthPool& operator=(const SynthPool&) = delete;

    // Programs the next load() brings, besides program 0 (every channel's at the start). Thread-safety:
    // any thread, before load() is asked for.
    void want(const ProgramSet& programs);
    // Loads the soundfont (the wanted programs' part of it) into the first synthesizers. Slow; on the
    // loading thread, while the state is Loading and nothing else touches the pool.
    void load();
    // Frees every synthesizer and the soundfont and hands the memory back to the system; the state goes
    // back to Loading (nothing loaded). Only while nothing is lent. Thread-safety: the worker only.
    void unload();

    // Loading: nothing loaded yet (or any more), or loading now. Failed stays: the soundfont did not load.
    enum class State { Loading, Ready, Failed };
    // Thread-safety: any thread.
    State state() const { return m_state.load(std::memory_order_acquire); }

    // A free synthesizer, or a new one when all are lent, holding every preset `programs` can choose
    // (the part with those not loaded yet is loaded first); nullptr when the soundfont did not load.
    // Thread-safety: the worker only, after load() has finished.
    std::unique_ptr<Synth> acquire(const ProgramSet& programs);
    // Takes a synthesizer back; it must already be reset. Thread-safety: the worker only.
    void release(std::unique_ptr<Synth> synth);

    using Clock = std::chrono::steady_clock;
    // Since when the longest-unused synthesizer has waited; nothing when none waits. Thread-safety: the worker.
    std::optional<Clock::time_point> unusedSince() const;
    // Frees the synthesizers that have waited since `time` or longer. Thread-safety: the worker.
    void freeUnusedSince(Clock::time_point time);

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
    // The programs whose presets are loaded, and the soundfonts (parts) holding them. Thread-safety: the
    // worker, or after load() has finished.
    const ProgramSet& loadedPrograms() const { return m_loaded; }
    std::size_t soundfonts() const { return m_soundfonts.size(); }

private:
    void freeAll();
    // Frees the keeper with every part it holds, and the index; no synthesizer may borrow them any more.
    void forgetSoundfont();
    // Loads the part of `programs` not loaded yet into the keeper; false when it does not load.
    bool bring(ProgramSet programs);
    // Makes `synth` play every loaded soundfont.
    bool lendAll(Synth& synth) const;

    std::string m_soundfont;
    double m_sampleRate;
    std::size_t m_initialSize;
    std::atomic<State> m_state{State::Loading};
    struct Unused {
        std::unique_ptr<Synth> synth;
        Clock::time_point since;
    };
    mutable std::mutex m_mutex;  // load() fills m_free on the loading thread; the worker takes from it later
    std::vector<Unused> m_free;
    std::size_t m_created = 0;
    ProgramSet m_wanted;  // under m_mutex

    // Between load() and unload():
    std::unique_ptr<SoundfontIndex> m_index;  // nullptr: the soundfont is loaded whole
    std::unique_ptr<Synth> m_keeper;
    ProgramSet m_loaded;
    std::vector<_fluid_sfont_t*> m_soundfonts;  // the keeper's, borrowed by the synthesizers
};

}  // namespace media
