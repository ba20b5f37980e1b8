#pragma once
// Checks that bytes are a well-formed Standard MIDI File before FluidSynth sees them: FluidSynth's own
// reader accepts garbage, reads events across chunk ends and divides by a zero tempo.

#include <bitset>
#include <cstddef>
#include <optional>

namespace media {

struct MidiInfo {
    int endTick = 0;       // the tick of the last event of the longest track
    double seconds = 0.0;  // how long the events last, by the file's tempo map
    int tracks = 0;
    std::bitset<128> programs;  // every program a program change of the file names, on any channel
};

// Longest song we agree to play; anything longer is a corrupt time field, not music.
constexpr double kMaxMidiSeconds = 3600.0;

// What a file may ask of the synthesizer. FluidSynth handles every event due in a block at once (a note
// costs it about 10 us, a reset message 100 us), on the worker for the first block and on the audio
// thread after it, and keeps every event of the file in memory. Our busiest song has a few dozen
// events in its busiest tenth of a second and an ordinary full arrangement a few hundred; a file past
// these is built to stall the sound, not to be heard.
constexpr double kMidiWindowSeconds = 0.1;
constexpr std::size_t kMaxMidiEventsPerWindow = 1024;  // all tracks together, in any such stretch
constexpr std::size_t kMaxMidiSysexPerWindow = 64;
constexpr std::size_t kMaxMidiEvents = 500000;  // in the whole file

// The facts about a playable file (format 0 or 1, metrical time, 1 to 128 tracks, every event inside its
// track chunk, lengths inside the file, within the limits above), or nothing.
std::optional<MidiInfo> inspectMidi(const unsigned char* data, std::size_t size);

}  // namespace media
