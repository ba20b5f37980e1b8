#pragma once
// One FluidSynth synthesizer with its own settings: the instrument of one MIDI playback at a time. It
// plays the soundfonts it loaded itself and those it borrows from other synthesizers (presets and
// samples shared, not copied), so each further one costs only its own voices and effects.

#include <memory>
#include <string>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_sfont_t;
struct _fluid_synth_t;

namespace media {

struct FluidSynthLibrary;
class SoundfontPart;

class Synth {
    struct Key {
        explicit Key() = default;
    };

public:
    Synth(Key, const FluidSynthLibrary& fluid) : m_fluid(fluid) {}

    // Level of the synthesizer's output before mixing; FluidSynth's own default (0.2) is far quieter than MP3s.
    static constexpr double kGain = 0.5;

    // A synthesizer at `sampleRate` with no soundfont yet, or nullptr when FluidSynth is not there.
    // Thread-safety: any thread; slow (milliseconds), so the worker's side only.
    static std::unique_ptr<Synth> createEmpty(double sampleRate);
    // A synthesizer that only keeps soundfonts for others to borrow: it never plays, so it has the
    // fewest voices and no effects, and loading into it never touches a synthesizer that renders.
    static std::unique_ptr<Synth> createKeeper(double sampleRate);
    // A synthesizer at `sampleRate` with the soundfont file loaded whole, or nullptr when FluidSynth or
    // the soundfont does not load.
    static std::unique_ptr<Synth> create(const std::string& soundfont, double sampleRate);
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // Loads a soundfont file whole, or a part of one; it stays with this synthesizer until it goes.
    // The soundfont, or nullptr when it does not load. Not while a playback renders with this synthesizer.
    _fluid_sfont_t* load(const std::string& soundfont);
    _fluid_sfont_t* load(const SoundfontPart& part);
    // Plays a soundfont another synthesizer loaded, until dropBorrowed() or this one goes; the other
    // must keep it that long. False when FluidSynth refuses it.
    bool borrow(_fluid_sfont_t* soundfont);
    bool has(const _fluid_sfont_t* soundfont) const;
    // Gives back every borrowed soundfont: before their owners go.
    void dropBorrowed();

    _fluid_synth_t* get() const { return m_synth; }
    // FluidSynth's functions, for whoever drives this synthesizer.
    const FluidSynthLibrary& fluid() const { return m_fluid; }

    // Stops every voice and puts every channel back to its power-on state, ready for the next song.
    void reset();

private:
    static std::unique_ptr<Synth> make(double sampleRate, bool keeper);
    _fluid_sfont_t* loaded(int id);

    const FluidSynthLibrary& m_fluid;
    double m_sampleRate = 0;
    std::vector<_fluid_sfont_t*> m_own;       // loaded here; freed with the synthesizer
    std::vector<_fluid_sfont_t*> m_borrowed;  // others', taken off again before this one goes
    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
};

// FluidSynth reports through its log; the game prints nothing, so every level is switched off once.
void silenceSynthLog();

// The soundfont to load: TAMAROKU_SOUNDFONT when set, else the system's General MIDI soundfont.
std::string defaultSoundfontPath();

}  // namespace media
