#pragma once
// The MIDI side of the worker: the synthesizer pool with its soundfont, made once the output's rate is
// known, and its loading thread; the plays that wait for the soundfont, or a part of it; and what silence
// lets go: a synthesizer nothing has used for EngineConfig::midiKeep while other MIDI plays on, and the
// soundfont with every synthesizer once MIDI has been quiet as long.

#include "media/engine/EngineConfig.h"
#include "media/engine/QuietSpell.h"
#include "media/engine/RequestQueue.h"
#include "media/midi/SoundfontLoader.h"
#include "media/midi/SynthPool.h"
#include "media/system/ThreadAnnotations.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace media {

class Synth;
class WakeSignal;

class MidiPlays {
public:
    using Clock = std::chrono::steady_clock;

    // `loaded` is posted when plays that waited can go; `stopping` ends the loading thread.
    MidiPlays(const EngineConfig& config, WakeSignal& loaded, const std::atomic<bool>& stopping);

    // Makes the pool for the output's `rate` and starts the loading thread.
    void start(int rate);
    // Stops the loading thread and waits for it; free() then lets the pool go.
    void stopLoading() { m_loader.reset(); }
    void free();

    // Whether a song of `programs` can start now.
    bool covers(const ProgramSet& programs) const { return m_pool->covers(programs); }
    // Has the loading thread bring what the play's song needs, and keeps the play until it has. False
    // (the play left with the caller) when no loading thread can be had: that song stays silent, and
    // the next MIDI play tries again.
    bool wait(std::unique_ptr<PlayRequest>& request);
    // The plays that waited and whose songs can start now, in the order they came.
    std::vector<std::unique_ptr<PlayRequest>> takeReady();
    bool anyWaiting() const { return !m_waiting.empty(); }

    // A synthesizer for a song, nullptr when the soundfont did not load; and one given back.
    std::unique_ptr<Synth> acquire() { return m_pool->acquire(); }
    void release(std::unique_ptr<Synth> synth) { m_pool->release(std::move(synth)); }

    // Lets go what has been unused for EngineConfig::midiKeep at `now`.
    void releaseWhenIdle(Clock::time_point now);
    // When something unused is next due to go; none while nothing is.
    std::optional<Clock::time_point> nextLook() const;

    // What the pool holds now, for whoever watches the engine. Thread-safety: any thread.
    SynthPool::State soundfontState() const;
    std::size_t synthsCreated() const;
    std::size_t synthsLent() const;

private:
    void startLoader();
    // Since when the longest-unused synthesizer of a loaded pool has waited, when it is due to go at all.
    std::optional<Clock::time_point> unusedSynthSince() const;

    const EngineConfig& m_config;
    WakeSignal& m_loaded;
    const std::atomic<bool>& m_stopping;
    std::unique_ptr<SynthPool> m_pool;  // the worker's, which alone makes and frees it
    mutable Mutex m_mutex;
    SynthPool* m_shownPool GUARDED_BY(m_mutex) = nullptr;  // the same pool for watchers; null while none
    std::unique_ptr<SoundfontLoader> m_loader;
    std::vector<std::unique_ptr<PlayRequest>> m_waiting;  // for the soundfont or a part of it
    QuietSpell m_quiet;                                   // since when nothing has been lent out of a loaded pool
};

}  // namespace media
