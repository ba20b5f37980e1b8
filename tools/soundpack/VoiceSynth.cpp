#include "VoiceSynth.h"

#include "StereoBuffer.h"

#include <algorithm>

namespace soundpack {
namespace {

constexpr double kHiss = 0.02;

}  // namespace

VoiceSynth::VoiceSynth(std::uint32_t seed) : m_random(seed) { m_hissBand.tune(5000.0, 3500.0, StereoBuffer::kRate); }

double VoiceSynth::glottalFlow(double phase, double tension)
{
    // Rosenberg pulse: a slow opening, a quicker closing, then the glottis stays shut. A tense
    // voice opens for less of the cycle and closes more abruptly.
    const double open = 0.45 - 0.12 * tension;
    const double close = 0.17 - 0.12 * tension;
    if (phase < open) return 0.5 * (1.0 - std::cos(std::numbers::pi * phase / open));
    if (phase < open + close) return std::cos(0.5 * std::numbers::pi * (phase - open) / close);
    return 0.0;
}

double VoiceSynth::next(const VoiceFrame& frame)
{
    constexpr double kRate = StereoBuffer::kRate;
    if (m_retune-- <= 0) {
        // Formant frequencies move slowly; re-tuning every 16 samples is smooth enough.
        for (std::size_t i = 0; i < m_tract.size(); ++i) m_tract[i].tune(frame.formants[i], frame.bandwidths[i], kRate);
        m_retune = 16;
    }

    m_phase += frame.f0 * m_cycleScale / kRate;
    if (m_phase >= 1.0) {
        m_phase -= 1.0;
        m_cycleScale = 1.0 + 0.012 * std::clamp(m_wobble(m_random), -2.5, 2.5);
        m_cycleGain = 1.0 + 0.08 * std::clamp(m_wobble(m_random), -2.5, 2.5);
    }
    const double flow = glottalFlow(m_phase, frame.tension);
    // The lips radiate the derivative of the flow; scaled so the level barely depends on pitch.
    const double pulse = (flow - m_lastFlow) * kRate / (frame.f0 * 8.0);
    m_lastFlow = flow;

    // Breath noise is louder while the glottis is open, as in real breathy voice.
    const double noise = m_noise(m_random);
    const double breathLevel = frame.aspiration * (frame.voicing > 0.0 ? 0.4 + flow : 1.0);
    double sample = pulse * frame.voicing * m_cycleGain + noise * breathLevel * 0.35;
    for (Resonator& resonator : m_tract) sample = resonator.process(sample);
    // A gentle lift of the highs gives the voice the presence of a real one in a small speaker.
    const double bright = sample - 0.8 * m_lastOut;
    m_lastOut = sample;
    // Breath also hisses past the tract's resonances, which is what makes an "h" airy.
    const double hiss = m_hissBand.process(noise - m_lastNoise) * breathLevel * kHiss;
    m_lastNoise = noise;
    return bright + hiss;
}

}  // namespace soundpack
