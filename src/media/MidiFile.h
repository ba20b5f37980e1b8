#pragma once
// Checks that bytes are a well-formed Standard MIDI File before FluidSynth sees them: FluidSynth's own
// reader accepts garbage, reads events across chunk ends and divides by a zero tempo.

#include <cstddef>
#include <optional>

namespace media {

struct MidiInfo {
    int endTick = 0;        // the tick of the last event of the longest track
    double seconds = 0.0;   // how long the events last, by the file's tempo map
    int tracks = 0;
};

// Longest song we agree to play; anything longer is a corrupt time field, not music.
constexpr double kMaxMidiSeconds = 3600.0;

// The facts about a playable file (format 0 or 1, metrical time, 1 to 128 tracks, every event inside its
// track chunk, lengths inside the file), or nothing.
std::optional<MidiInfo> inspectMidi(const unsigned char* data, std::size_t size);

}  // namespace media
