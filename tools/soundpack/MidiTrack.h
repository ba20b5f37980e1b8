#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace soundpack {

// Appends `value` as a MIDI variable-length quantity.
void appendVarLen(std::vector<std::uint8_t>& out, std::uint32_t value);

// One track of a song on one MIDI channel; positions and lengths are in beats (quarter notes).
class MidiTrack {
public:
    static constexpr int kTicksPerBeat = 480;
    static constexpr int kDrumChannel = 9;

    // `program` is a General MIDI program (0-127); the drum channel takes none.
    MidiTrack(std::string name, int channel, int program);

    void controller(double beat, int number, int value);
    // `bend` is -8192..8191 around the centre; the default bend range is two semitones.
    void pitchBend(double beat, int bend);
    void note(double beat, double beats, int pitch, int velocity);
    void chord(double beat, double beats, const std::vector<int>& pitches, int velocity);

    // Plays a written phrase (see NoteText.h) from `beat`; each note sounds for `gate` of its
    // length. Returns the beat after the last entry.
    double phrase(double beat, std::string_view text, int velocity, double gate = 0.9);

    // A step pattern: each character is one step of `stepBeats`; 'X' accent, 'x' hit, 'g' ghost,
    // anything else rest. Returns the beat after the last step.
    double pattern(double beat, std::string_view steps, double stepBeats, int pitch, int velocity);

    // Notes shifted by `semitones` from now on (for doubling a part in another octave).
    void setTranspose(int semitones) { m_transpose = semitones; }

    int channel() const { return m_channel; }
    // The tick just after the last note ends.
    std::uint32_t endTick() const { return m_endTick; }
    // The complete "MTrk" chunk, ending with End of Track at `endTick` or later; every channel
    // volume is multiplied by `volumeScale`.
    std::vector<std::uint8_t> chunk(std::uint32_t endTick, double volumeScale = 1.0) const;

private:
    struct Event {
        std::uint32_t tick;
        int order;  // at one tick: note-offs, then settings, then note-ons
        std::vector<std::uint8_t> bytes;
    };
    static std::uint32_t toTick(double beat);
    void add(double beat, int order, std::vector<std::uint8_t> bytes);

    std::string m_name;
    int m_channel;
    int m_transpose = 0;
    std::uint32_t m_endTick = 0;
    std::vector<Event> m_events;
};

}  // namespace soundpack
