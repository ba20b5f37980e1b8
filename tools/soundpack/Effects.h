#pragma once

#include "StereoBuffer.h"

namespace soundpack {

class FluidRenderer;

// A crowd's "わーっ" with hand claps, about two seconds.
StereoBuffer makeCheer();

// One voice laughing "わはは", about one and a half seconds, pitch falling.
StereoBuffer makeLaugh();

// The lost-match jingle: a drooping "wah-wah" phrase on a muted trumpet, about three seconds.
StereoBuffer makeLostJingle(FluidRenderer& renderer);

}  // namespace soundpack
