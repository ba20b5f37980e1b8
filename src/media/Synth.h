#pragma once
// One FluidSynth synthesizer with its own settings and the soundfont loaded: the instrument of one MIDI
// playback at a time. The first one loads the soundfont; the others play that same loaded soundfont
// (presets and samples), so each further one costs only its own voices and effects.

#include <memory>
#include <string>

struct _fluid_hashtable_t;
struct _fluid_sfont_t;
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
    // A synthesizer at `owner`'s rate playing the soundfont `owner` loaded, without loading it again; `owner`
    // must outlive it. nullptr when FluidSynth fails. Thread-safety: the thread that owns the synthesizers.
    static std::unique_ptr<Synth> createSharing(const Synth& owner);
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    _fluid_synth_t* get() const { return m_synth; }
    // FluidSynth's functions, for whoever drives this synthesizer.
    const FluidSynthLibrary& fluid() const { return m_fluid; }

    // Stops every voice and puts every channel back to its power-on state, ready for the next song.
    void reset();

private:
    static std::unique_ptr<Synth> createEmpty(double sampleRate);

    const FluidSynthLibrary& m_fluid;
    double m_sampleRate = 0;
    _fluid_sfont_t* m_borrowed = nullptr;  // the owner's soundfont, taken off again before this one goes
    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
};

// FluidSynth reports through its log; the game prints nothing, so every level is switched off once.
void silenceSynthLog();

// The soundfont to load: TAMAROKU_SOUNDFONT when set, else the system's General MIDI soundfont.
std::string defaultSoundfontPath();

}  // namespace media
