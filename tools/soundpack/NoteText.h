#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace soundpack {

// One entry of a written phrase: a note or chord (several pitches) or a rest (no pitches).
struct WrittenNote {
    std::vector<int> pitches;
    double beats = 1.0;
};

// "C4" is MIDI 60; accepts sharps and flats ("F#5", "Bb3") and octaves -1..9. Throws on bad text.
int parsePitch(std::string_view text);

// A phrase is whitespace-separated entries "PITCH[+PITCH...][:BEATS]" or "r[:BEATS]";
// an entry without a length keeps the previous one, so "C5:0.5 D5 E5" is three eighths.
std::vector<WrittenNote> parsePhrase(std::string_view text);

// A figure of one-character symbols with lengths, "R:1 5:0.5 8", lengths carried over as in a phrase.
std::vector<std::pair<char, double>> parseFigure(std::string_view text);

// The pitches of a chord symbol ("F", "Dm", "C7", "Gm7", "Ebmaj7", "F#dim", "Bbsus4"),
// root first, the root in the octave that starts at `rootFloor` or just above it.
std::vector<int> chordPitches(std::string_view symbol, int rootFloor);

// Every chord tone (in all octaves) that lies in [low, high], ascending.
std::vector<int> chordTonesInRange(std::string_view symbol, int low, int high);

}  // namespace soundpack
