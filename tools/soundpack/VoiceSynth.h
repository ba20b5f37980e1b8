#pragma once

#include "Resonator.h"

#include <array>
#include <cstdint>
#include <random>

namespace soundpack {

// What one voice does at one instant: pitch, vocal tract shape and how much of it is voice or breath.
struct VoiceFrame {
    double f0 = 120.0;
    std::array<double, 5> formants{750.0, 1200.0, 2500.0, 3400.0, 4500.0};
    std::array<double, 5> bandwidths{80.0, 100.0, 150.0, 220.0, 300.0};
    double voicing = 0.0;     // glottal pulse level
    double aspiration = 0.0;  // breath noise level
    double tension = 0.3;     // 0 a soft voice .. 1 a shout: the glottis snaps shut faster, the tone brightens
};

// A formant voice: a glottal pulse train with jitter and shimmer plus breath noise, through five
// resonators in cascade, as in classic formant speech synthesis.
class VoiceSynth {
public:
    explicit VoiceSynth(std::uint32_t seed);

    // The next sample at 44.1 kHz.
    double next(const VoiceFrame& frame);

private:
    static double glottalFlow(double phase, double tension);

    std::mt19937 m_random;
    std::normal_distribution<double> m_noise{0.0, 1.0};
    std::normal_distribution<double> m_wobble{0.0, 1.0};
    std::array<Resonator, 5> m_tract;
    double m_phase = 0.0;
    double m_lastFlow = 0.0;
    double m_lastOut = 0.0;
    double m_lastNoise = 0.0;
    Resonator m_hissBand;
    double m_cycleScale = 1.0;  // per-period pitch jitter
    double m_cycleGain = 1.0;   // per-period amplitude shimmer
    int m_retune = 0;
};

}  // namespace soundpack
