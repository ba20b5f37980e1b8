#pragma once

#include "MidiSong.h"

namespace soundpack {

// The title screen's opening tune: bright and cheerful, about half a minute, not looped.
MidiSong composeOpening();
// The Normal level's tune: light and playful, exactly 47 s, ending so that it can start again.
MidiSong composeNormalLevel();
// The Strong level's tune: livelier, exactly 60 s, made to loop.
MidiSong composeStrongLevel();
// The Strongest level's tune: tense and driving, about 48 s.
MidiSong composeStrongestLevel();
// The short victory fanfare of the Normal level.
MidiSong composeNormalVictory();
// The victory fanfare of the Strong level, broader than the Normal one.
MidiSong composeStrongVictory();
// The warm victory tune under the ending credit roll, about a minute.
MidiSong composeCredits();

// Beat at which bar `bar` (counted from 1) starts.
constexpr double barBeat(int bar, double beatsPerBar = 4.0) { return (bar - 1) * beatsPerBar; }

}  // namespace soundpack
