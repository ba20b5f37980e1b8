#pragma once

#include "StereoBuffer.h"

namespace soundpack {

class FluidRenderer;

// A crowd's "わーっ" with hand claps, about two seconds.
StereoBuffer makeCheer();

// One voice laughing "わはは", about one and a half seconds, pitch falling.
StereoBuffer makeLaugh();

// The hand a roulette's cue names, and the pitch of its tone: low for グー, middle for チョキ, high for パー.
enum class CueHand { Rock, Scissors, Paper };
double cuePitch(CueHand hand);
// One step of a roulette heard: a 70 ms tone of the hand's pitch, placed by `pan` (-1 left .. +1 right).
StereoBuffer makeCue(CueHand hand, float pan);

// The lost-match jingle: a drooping "wah-wah" phrase on a muted trumpet, about three seconds.
StereoBuffer makeLostJingle(FluidRenderer& renderer);

}  // namespace soundpack
