#pragma once
// The synthesizers for MIDI playbacks, and the soundfont they play. Only the presets the songs asked for
// so far can choose are loaded (see SoundfontIndex): the first load brings those of the first song, and a
// song that can choose others brings a part with them, on the loading thread too, while everything
// else plays on. A keeper that never plays holds every part; the synthesizers borrow them, without a
// copy of their own. Synthesizers are made on demand, each lent to one playback at a time and reset
// when it comes back; one left unused for a while goes. When no MIDI sounds for a while, all of them and
// the soundfont go, and the next MIDI play loads anew. A soundfont that cannot be taken apart, or whose
// part FluidSynth refuses, is loaded whole; one past the index's limits, or whose loading runs out of
// memory, is not loaded at all, and MIDI stays silent.

#include "media/midi/Synth.h"
#include "media/soundfont/SoundfontIndex.h"
#include "media/system/ThreadAnnotations.h"

#include <atomic>
#include <chrono>
#include <memory>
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
    // any thread.
    void want(const ProgramSet& programs);
    // On the loading thread: the soundfont (the wanted programs' part of it) and the first synthesizers
    // when nothing is loaded and a program is wanted (or `evenUnwanted`), else the part of the wanted
    // programs not loaded yet. Slow. True when it loaded something or failed.
    bool load(bool evenUnwanted = false);
    // Frees every synthesizer and the soundfont and hands the memory back to the system; the state goes
    // back to Loading (nothing loaded). Only while nothing is lent, wanted or loading. Thread-safety: the
    // worker only.
    void unload();

    // Loading: nothing loaded yet (or any more), or loading now. Failed stays: the soundfont did not load.
    enum class State { Loading, Ready, Failed };
    // Thread-safety: any thread.
    State state() const { return m_state.load(std::memory_order_acquire); }
    // Whether a song of `programs` can start now: every preset they can choose is loaded (or cannot be),
    // or the soundfont failed. Thread-safety: any thread.
    bool covers(const ProgramSet& programs) const;

    // A free synthesizer, or a new one when all are lent, playing every part loaded so far; nullptr when
    // the soundfont did not load. Thread-safety: the worker only, once covers() holds.
    std::unique_ptr<Synth> acquire();
    // Takes a synthesizer back; it must already be reset. Thread-safety: the worker only.
    void release(std::unique_ptr<Synth> synth);

    using Clock = std::chrono::steady_clock;
    // Since when the longest-unused synthesizer has waited; nothing when none waits. Thread-safety: the worker.
    std::optional<Clock::time_point> unusedSince() const;
    // Frees the synthesizers that have waited since `time` or longer. Thread-safety: the worker.
    void freeUnusedSince(Clock::time_point time);

    std::size_t created() const
    {
        const MutexLock lock(m_mutex);
        return m_created;
    }
    // How many are lent to playbacks now. Thread-safety: any thread.
    std::size_t lent() const
    {
        const MutexLock lock(m_mutex);
        return m_created - m_free.size();
    }
    // The programs whose presets are loaded, and the soundfonts (parts) holding them. Thread-safety: any.
    ProgramSet loadedPrograms() const
    {
        const MutexLock lock(m_mutex);
        return m_loaded;
    }
    std::size_t soundfonts() const
    {
        const MutexLock lock(m_mutex);
        return m_soundfonts.size();
    }

private:
    void loadFirst(ProgramSet wanted);
    void freeAll();
    // Frees the keeper with every part it holds, and the index; no synthesizer may borrow them any more.
    void forgetSoundfont();
    // Loads the part of `programs` not loaded yet into the keeper, or else the whole file; false when
    // neither loads.
    bool bring(ProgramSet programs);
    bool bringWhole();
    void keep(_fluid_sfont_t* soundfont, const ProgramSet& programs);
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
    mutable Mutex m_mutex;  // the loading thread and the worker meet at what follows
    std::vector<Unused> m_free GUARDED_BY(m_mutex);
    std::size_t m_created GUARDED_BY(m_mutex) = 0;
    ProgramSet m_wanted GUARDED_BY(m_mutex);
    bool m_loading GUARDED_BY(m_mutex) = false;  // the loading thread is at work, or the worker unloads
    ProgramSet m_loaded GUARDED_BY(m_mutex);
    std::vector<_fluid_sfont_t*> m_soundfonts GUARDED_BY(m_mutex);  // the keeper's, borrowed by the synthesizers

    // The loading thread's alone while it loads; the worker's (freeAll) while nothing loads:
    std::unique_ptr<SoundfontIndex> m_index;  // nullptr: the soundfont is loaded whole
    std::unique_ptr<Synth> m_keeper;
};

}  // namespace media
