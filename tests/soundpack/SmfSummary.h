#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a Standard MIDI File holds, read independently of the code that wrote it.
struct SmfSummary {
    int format = -1;
    int trackCount = 0;
    int ticksPerBeat = 0;
    double seconds = 0.0;     // up to the latest End of Track, through the tempo map
    int noteOns = 0;          // note-ons with a velocity above zero
    int unreleasedNotes = 0;  // note-ons never followed by their note-off
    int tempoChanges = 0;
};

// Throws std::runtime_error, naming the fault, if the bytes are not a well-formed file.
SmfSummary readSmf(const std::vector<std::uint8_t>& bytes);
