#pragma once

#include "StereoBuffer.h"

#include <array>
#include <vector>

namespace soundpack {

// A small Schroeder-style room (parallel damped combs, then allpasses), one set per channel,
// to place the synthesised voices and claps in a space.
class Reverb {
public:
    // `size` 0..1 sets the decay, `damping` 0..1 the darkening of the tail.
    Reverb(double size, double damping);

    // Mixes `wet` of the room into the buffer in place.
    void apply(StereoBuffer& buffer, double wet);

private:
    struct Comb {
        std::vector<float> line;
        std::size_t at = 0;
        float store = 0.0f;
    };
    struct Allpass {
        std::vector<float> line;
        std::size_t at = 0;
    };
    struct Channel {
        std::array<Comb, 4> combs;
        std::array<Allpass, 2> allpasses;
    };
    float process(Channel& channel, float input) const;

    float m_feedback;
    float m_damping;
    std::array<Channel, 2> m_channels;
};

}  // namespace soundpack
