#pragma once

#include "MidiTrack.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace soundpack {

// A Standard MIDI File (format 1) under construction: a tempo map, a time signature and tracks.
class MidiSong {
public:
    explicit MidiSong(std::string title);

    // Tempo from `beat` on, as microseconds per quarter note (exact) or beats per minute.
    void setTempoMicros(double beat, std::uint32_t microsPerBeat);
    void setTempo(double beat, double bpm);
    void setTimeSignature(int numerator, int denominatorPower);

    // The returned track stays valid for the life of the song.
    MidiTrack& addTrack(std::string name, int channel, int program);

    // Raises or lowers every track's channel volume by about `db` decibels (volume is heard
    // as the square of the controller value).
    void setVolumeTrimDb(double db) { m_volumeScale = std::pow(10.0, db / 40.0); }

    // The song lasts at least this long, even if the last note ends earlier.
    void setLengthBeats(double beats);

    std::uint32_t endTick() const;
    double seconds() const;
    std::vector<std::uint8_t> toBytes() const;

private:
    struct TempoChange {
        std::uint32_t tick;
        std::uint32_t micros;
    };

    std::string m_title;
    std::vector<TempoChange> m_tempo;
    int m_numerator = 4;
    int m_denominatorPower = 2;
    std::uint32_t m_lengthTick = 0;
    double m_volumeScale = 1.0;
    std::deque<MidiTrack> m_tracks;
};

}  // namespace soundpack
