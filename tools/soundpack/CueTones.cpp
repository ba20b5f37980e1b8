#include "Effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundpack {
namespace {

constexpr double kSeconds = 0.07;
constexpr double kAttack = 0.004;

}  // namespace

double cuePitch(CueHand hand)
{
    switch (hand) {
    case CueHand::Rock: return 330.0;      // E4
    case CueHand::Scissors: return 554.4;  // C#5
    case CueHand::Paper: return 932.3;     // A#5
    }
    return 440.0;
}

StereoBuffer makeCue(CueHand hand, float pan)
{
    StereoBuffer out(static_cast<std::size_t>(kSeconds * StereoBuffer::kRate));
    const double f = cuePitch(hand);
    const double decay = kSeconds / 4.0;
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = double(i) / StereoBuffer::kRate;
        // A quick rise, a fall that is all but over at the end, and the last millisecond faded to nothing,
        // so that a cue cut short by the next one does not click.
        const double rise = t < kAttack ? t / kAttack : 1.0;
        const double tail = std::min(1.0, (kSeconds - t) / 0.005);
        const double envelope = rise * std::exp(-t / decay) * tail;
        // A touch of the octave gives the tone an edge that stands out over the level music.
        const double phase = 2.0 * std::numbers::pi * f * t;
        const double sample = (std::sin(phase) + 0.25 * std::sin(2.0 * phase)) * envelope;
        out.mix(i, static_cast<float>(sample * 0.5), pan);
    }
    // Quieter than the effects: a cue must never cover the music or the cheer.
    out.normalise(-24.0, -9.0);
    return out;
}

}  // namespace soundpack
