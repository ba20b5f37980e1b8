#pragma once

#include "MidiTrack.h"

#include <string>
#include <string_view>
#include <vector>

namespace soundpack {

// General MIDI numbers used by the scores.
namespace gm {
inline constexpr int kPiano = 0, kGlockenspiel = 9, kMarimba = 12, kXylophone = 13, kOrgan = 16, kAcousticBass = 32,
                     kFingerBass = 33, kSynthBass = 38, kSynthBass2 = 39, kStrings = 48, kSlowStrings = 49,
                     kTremoloStrings = 44, kPizzicato = 45, kHarp = 46, kTimpani = 47, kTrumpet = 56, kTrombone = 57,
                     kTuba = 58, kMutedTrumpet = 59, kHorn = 60, kBrass = 61, kSynthBrass = 62, kClarinet = 71,
                     kFlute = 73, kPiccolo = 72, kSquareLead = 80, kSawLead = 81, kCleanGuitar = 27, kOverdrive = 29,
                     kClavinet = 7, kBassoon = 70, kOboe = 68;
}
namespace drum {
inline constexpr int kKick = 36, kSideStick = 37, kSnare = 38, kClap = 39, kClosedHat = 42, kPedalHat = 44,
                     kOpenHat = 46, kCrash = 49, kRide = 51, kTambourine = 54, kCrash2 = 57, kLowTom = 45, kMidTom = 47,
                     kHighTom = 50, kShaker = 70, kTriangle = 81;
}
namespace cc {
inline constexpr int kVolume = 7, kPan = 10, kExpression = 11, kReverb = 91, kChorus = 93;
}

// One chord of a chart: where it starts, how long it lasts, its symbol.
struct ChordSpan {
    double beat;
    double beats;
    std::string symbol;
};

// "F | Dm | Gm7 C7" from `startBeat`: bars split by '|', each bar shared evenly by its chords.
std::vector<ChordSpan> chordChart(double startBeat, std::string_view chart, double beatsPerBar = 4.0);

// Channel volume, pan (-64..63 around the centre) and effect sends at the start of a track.
void mixSettings(MidiTrack& track, int volume, int pan, int reverb, int chorus = 0);

// A bass figure repeated through each chord: "R:1 5:0.5 8 3 7 A -", where R, 3, 5, 7, 8 are the
// chord's root, third, fifth, seventh (or flat seventh) and octave, A is a half step below the
// next chord's root and - is a rest. The root is at or above `rootFloor`.
void bassFigure(MidiTrack& track, const std::vector<ChordSpan>& chart, std::string_view figure, int rootFloor,
                int velocity, double gate);

// The chord's tones within [low, high] struck on the steps of `steps` (see MidiTrack::pattern).
void chordRhythm(MidiTrack& track, const std::vector<ChordSpan>& chart, std::string_view steps, double stepBeats,
                 int low, int high, int velocity, double gate);

// The chord's tones within [low, high] held for the whole chord.
void padChords(MidiTrack& track, const std::vector<ChordSpan>& chart, int low, int high, int velocity);

// The chord's tones within [low, high] broken up and down, one every `stepBeats`.
void arpeggio(MidiTrack& track, const std::vector<ChordSpan>& chart, int low, int high, double stepBeats, int velocity,
              double gate);

// A drum part bar by bar: every bar of `bars` plays `steps` (sixteenths in 4/4) from `startBeat`.
void drumBars(MidiTrack& track, double startBeat, int bars, std::string_view steps, int pitch, int velocity,
              double beatsPerBar = 4.0);

}  // namespace soundpack
