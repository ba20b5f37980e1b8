/*
 * Adds a decaying room sound to a stereo buffer in place. For each frame, apply sends a blend of
 * both channels through process once per side, where four parallel combs build the tail and two
 * allpasses in series thicken it. Delay lines and positions live in the object, so a second apply
 * starts with whatever the first left ringing.
 */
#include "Reverb.h"

namespace soundpack {
namespace {

// Mutually prime delays (in samples at 44.1 kHz); the right channel is a little longer.
constexpr std::array<std::size_t, 4> kCombDelays{1116, 1277, 1422, 1557};
constexpr std::array<std::size_t, 2> kAllpassDelays{556, 341};
constexpr std::size_t kStereoSpread = 23;

}  // namespace

// With size in 0 to 1 the feedback runs from 0.7 to 0.98; it has to stay below 1 or the combs
// would not die away.
Reverb::Reverb(double size, double damping)
    : m_feedback(static_cast<float>(0.7 + 0.28 * size)),
      m_damping(static_cast<float>(damping))
{
    for (std::size_t c = 0; c < m_channels.size(); ++c) {
        for (std::size_t i = 0; i < kCombDelays.size(); ++i)
            m_channels[c].combs[i].line.assign(kCombDelays[i] + c * kStereoSpread, 0.0f);
        for (std::size_t i = 0; i < kAllpassDelays.size(); ++i)
            m_channels[c].allpasses[i].line.assign(kAllpassDelays[i] + c * kStereoSpread, 0.0f);
    }
}

float Reverb::process(Channel& channel, float input) const
{
    float sum = 0.0f;
    for (Comb& comb : channel.combs) {
        const float out = comb.line[comb.at];
        // This low-pass sits inside the feedback loop, so the highs lose a little more on every
        // pass.
        comb.store = out * (1.0f - m_damping) + comb.store * m_damping;
        comb.line[comb.at] = input + comb.store * m_feedback;
        comb.at = (comb.at + 1) % comb.line.size();
        sum += out;
    }
    for (Allpass& allpass : channel.allpasses) {
        const float delayed = allpass.line[allpass.at];
        allpass.line[allpass.at] = sum + delayed * 0.5f;
        allpass.at = (allpass.at + 1) % allpass.line.size();
        sum = delayed - sum;
    }
    return sum * 0.25f;
}

void Reverb::apply(StereoBuffer& buffer, double wet)
{
    const auto mixWet = static_cast<float>(wet);
    const auto mixDry = static_cast<float>(1.0 - wet * 0.5);
    for (std::size_t i = 0; i < buffer.frames(); ++i) {
        const float mono = 0.5f * (buffer.left()[i] + buffer.right()[i]);
        // Each side is fed 0.75 of its own channel and 0.25 of the other.
        const float l = process(m_channels[0], mono * 0.5f + buffer.left()[i] * 0.5f);
        const float r = process(m_channels[1], mono * 0.5f + buffer.right()[i] * 0.5f);
        buffer.left()[i] = buffer.left()[i] * mixDry + l * mixWet;
        buffer.right()[i] = buffer.right()[i] * mixDry + r * mixWet;
    }
}

}  // namespace soundpack
