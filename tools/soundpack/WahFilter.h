#pragma once

#include "Curve.h"
#include "StereoBuffer.h"

namespace soundpack {

// A swept resonant band-pass, like a trumpet's plunger mute or a wah pedal: low centre sounds
// "oo", high centre "ah".
class WahFilter {
public:
    // `centreHz` is the centre frequency over time in seconds; `mix` 0..1 blends in the filtered sound.
    WahFilter(Curve centreHz, double q, double mix);

    void apply(StereoBuffer& buffer) const;

private:
    Curve m_centre;
    double m_q;
    double m_mix;
};

}  // namespace soundpack
