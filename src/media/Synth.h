#pragma once
// One FluidSynth synthesizer with its own settings and the soundfont loaded: the instrument of one MIDI
// playback at a time. Synthesizers loading the same soundfont share its sample data inside FluidSynth.

#include <memory>
#include <string>

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace media {

struct FluidSynthLibrary;

class Synth {
    struct Key {
        explicit Key() = default;
    };

public:
    Synth(Key, const FluidSynthLibrary& fluid) : m_fluid(fluid) {}

    // Level of the synthesizer's output before mixing; FluidSynth's own default (0.2) is far quieter than MP3s.
    static constexpr double kGain = 0.5;

    // A synthesizer at `sampleRate` with `soundfont` loaded, or nullptr when FluidSynth or the soundfont
    // does not load.
    // Thread-safety: any thread; slow (tens of milliseconds), so the worker's side only.
    static std::unique_ptr<Synth> create(const std::string& soundfont, double sampleRate);
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    _fluid_synth_t* get() const { return m_synth; }
    // FluidSynth's functions, for whoever drives this synthesizer.
    const FluidSynthLibrary& fluid() const { return m_fluid; }

    // Stops every voice and puts every channel back to its power-on state, ready for the next song.
    void reset();

private:
    const FluidSynthLibrary& m_fluid;
    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
};

// FluidSynth reports through its log; the game prints nothing, so every level is switched off once.
void silenceSynthLog();

// The soundfont to load: TAMAROKU_SOUNDFONT when set, else the system's General MIDI soundfont.
std::string defaultSoundfontPath();

}  // namespace media
