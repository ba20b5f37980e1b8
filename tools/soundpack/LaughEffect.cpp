#include "Effects.h"

#include "Curve.h"
#include "Reverb.h"
#include "VoiceSynth.h"

namespace soundpack {
namespace {

constexpr double kSeconds = 1.5;
constexpr std::array<double, 5> kW{300.0, 720.0, 2250.0, 3300.0, 4300.0};
constexpr std::array<double, 5> kA{760.0, 1220.0, 2500.0, 3450.0, 4500.0};

}  // namespace

StereoBuffer makeLaugh()
{
    // "w-a h-a h-a": each syllable is a burst of breath (the h, or the w's rounded lips) opening
    // into a voiced "a"; the voice jumps up on the first and falls, the last "ha" trailing away.
    const Curve voicing{{0.03, 0.0}, {0.07, 1.0}, {0.24, 0.9}, {0.31, 0.0}, {0.44, 0.0}, {0.48, 0.95},
                        {0.60, 0.8}, {0.67, 0.0}, {0.80, 0.0}, {0.84, 0.9}, {1.02, 0.7}, {1.30, 0.0}};
    const Curve breath{{0.03, 0.05}, {0.30, 0.08}, {0.34, 0.0},  {0.39, 0.0},  {0.41, 0.9},
                       {0.46, 0.7},  {0.50, 0.15}, {0.67, 0.1},  {0.70, 0.0},  {0.75, 0.0},
                       {0.77, 0.85}, {0.82, 0.65}, {0.86, 0.15}, {1.20, 0.12}, {1.34, 0.0}};
    const Curve pitch{{0.03, 200.0}, {0.12, 240.0}, {0.30, 220.0}, {0.45, 225.0},
                      {0.67, 205.0}, {0.82, 210.0}, {1.02, 180.0}, {1.32, 125.0}};
    const Curve rounded{{0.03, 1.0}, {0.10, 0.0}};

    StereoBuffer out(static_cast<std::size_t>(kSeconds * StereoBuffer::kRate));
    VoiceSynth voice(0x5eed1au);
    VoiceFrame frame;
    frame.tension = 0.5;
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = double(i) / StereoBuffer::kRate;
        const double lips = rounded.at(t);
        for (std::size_t k = 0; k < kA.size(); ++k) {
            frame.formants[k] = kA[k] + (kW[k] - kA[k]) * lips;
            frame.bandwidths[k] = 80.0 + 50.0 * double(k);
        }
        frame.f0 = pitch.at(t);
        frame.voicing = voicing.at(t);
        frame.aspiration = breath.at(t);
        out.mix(i, static_cast<float>(voice.next(frame) * 0.3), 0.0f);
    }

    Reverb room(0.25, 0.5);
    room.apply(out, 0.12);
    out.normalise(-18.0, -1.5);
    out.fitTo(out.frames(), static_cast<std::size_t>(0.05 * StereoBuffer::kRate));
    return out;
}

}  // namespace soundpack
