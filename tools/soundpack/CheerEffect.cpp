/*
 * Synthesises a two-second cheer by mixing shouting voices, a bed of filtered noise and hand claps
 * into one buffer, then adding reverb and setting the level. A single generator with a fixed seed
 * is passed through all the stages, so a build with the same standard library repeats the same
 * cheer. Adding, removing or reordering a draw changes everything drawn after it, including the
 * later stages.
 */
#include "Effects.h"

#include "Curve.h"
#include "Resonator.h"
#include "Reverb.h"
#include "VoiceSynth.h"

#include <cmath>
#include <random>

namespace soundpack {
namespace {

constexpr double kSeconds = 2.0;
constexpr int kVoices = 28;
constexpr int kClappers = 12;

// Vocal tract targets for the crowd: the rounded "w" opening into an open "a".
constexpr std::array<double, 5> kW{320.0, 760.0, 2300.0, 3300.0, 4300.0};
constexpr std::array<double, 5> kA{820.0, 1280.0, 2650.0, 3600.0, 4500.0};

// Builds a new distribution for each call, so the generator is the only state carried from one
// draw to the next.
double uniform(std::mt19937& random, double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(random);
}

// One person shouting "わーっ": an onset, a rounded start, a held open vowel, a fall-off.
void addShouter(StereoBuffer& out, std::mt19937& random, std::uint32_t seed)
{
    VoiceSynth voice(seed);
    const double start = uniform(random, 0.0, 0.18);
    const double glide = uniform(random, 0.06, 0.12);
    const double stop = uniform(random, 1.45, 1.95);
    // An even coin toss picks a low or a high voice. The ranges leave a gap between 260 and 280,
    // so the test against 270 on the next line tells the two groups apart and gives high voices
    // raised formants.
    const double f0 = uniform(random, 0.0, 1.0) < 0.5 ? uniform(random, 170.0, 260.0) : uniform(random, 280.0, 430.0);
    const double tractScale = f0 > 270.0 ? uniform(random, 1.05, 1.22) : uniform(random, 0.88, 1.02);
    const double breath = uniform(random, 0.25, 0.55);
    const double gain = uniform(random, 0.55, 1.0);
    const auto pan = static_cast<float>(uniform(random, -0.85, 0.85));
    const double vibratoRate = uniform(random, 4.0, 6.5);
    const double tension = uniform(random, 0.6, 0.95);  // shouting, not speaking

    // Curve needs its points in time order. The attack ends by 0.36 s at the latest and the fall
    // begins no earlier than 1.0 s, so the random times cannot cross.
    const Curve level{{start, 0.0}, {start + uniform(random, 0.08, 0.18), 1.0}, {stop - 0.45, 0.85}, {stop, 0.0}};
    const Curve pitch{{start, 0.82}, {start + 0.16, 1.0}, {stop - 0.3, 0.94}, {stop, 0.8}};
    const Curve open{{start, 0.0}, {start + glide, 1.0}};

    const auto first = static_cast<std::size_t>(start * StereoBuffer::kRate);
    const auto last = static_cast<std::size_t>(stop * StereoBuffer::kRate);
    VoiceFrame frame;
    frame.tension = tension;
    // Frames are counted from the start of the buffer, not of the shout, because the curves use
    // absolute time. The second test guards the end of the buffer.
    for (std::size_t i = first; i < last && i < out.frames(); ++i) {
        const double t = double(i) / StereoBuffer::kRate;
        const double mixA = open.at(t);
        for (std::size_t k = 0; k < kA.size(); ++k) {
            // Slides each formant from the rounded shape to the open one: halfway, the first is
            // 320 + 500 * 0.5 = 570 Hz before the voice's own scale.
            frame.formants[k] = tractScale * (kW[k] + (kA[k] - kW[k]) * mixA);
            frame.bandwidths[k] = (90.0 + 60.0 * double(k)) * tractScale;
        }
        // The vibrato moves the pitch by 1.5 percent either way, which is 3 Hz at 200 Hz.
        frame.f0 = f0 * pitch.at(t) * (1.0 + 0.015 * std::sin(2.0 * std::numbers::pi * vibratoRate * t));
        frame.voicing = level.at(t) * gain;
        frame.aspiration = level.at(t) * gain * breath;
        out.mix(i, static_cast<float>(voice.next(frame) * 0.12), pan);
    }
}

// The roar under the voices: noise shaped by the same open vowel.
void addRoar(StereoBuffer& out, std::mt19937& random)
{
    std::normal_distribution<double> noise(0.0, 1.0);
    std::array<Resonator, 3> tract;
    // The resonators run in series, each filtering the output of the one before. Their bandwidths
    // of 260, 380 and 500 Hz are wider than the shouters', so the noise keeps only a loose vowel
    // colour.
    for (std::size_t k = 0; k < tract.size(); ++k) tract[k].tune(kA[k], 260.0 + 120.0 * k, StereoBuffer::kRate);
    const Curve level{{0.0, 0.0}, {0.22, 1.0}, {1.3, 0.8}, {1.95, 0.0}};
    for (std::size_t i = 0; i < out.frames(); ++i) {
        double x = noise(random);
        for (Resonator& r : tract) x = r.process(x);
        const double t = double(i) / StereoBuffer::kRate;
        out.mix(i, static_cast<float>(x * 0.05 * level.at(t)), 0.0f);
    }
}

// One clap: a sharp burst of noise, the cupped hands giving it a resonance around 1-2 kHz.
void addClap(StereoBuffer& out, std::mt19937& random, double when, double tone, double gain, float pan)
{
    std::normal_distribution<double> noise(0.0, 1.0);
    Resonator body;
    body.tune(tone, tone * 0.6, StereoBuffer::kRate);
    double previous = 0.0;
    const auto first = static_cast<std::size_t>(when * StereoBuffer::kRate);
    // The main decay starts at 4 ms and has fallen to exp(-0.056 / 0.009), about 0.002, by 60 ms,
    // so the cut-off is not heard as a step.
    const auto length = static_cast<std::size_t>(0.06 * StereoBuffer::kRate);
    for (std::size_t n = 0; n < length; ++n) {
        const double t = double(n) / StereoBuffer::kRate;
        // Two quick flaps of skin, then the main smack decaying in about 10 ms.
        const double envelope =
            (t < 0.004 ? 0.6 * std::exp(-t / 0.0008) : 0.0) + (t >= 0.004 ? std::exp(-(t - 0.004) / 0.009) : 0.0);
        const double x = noise(random);
        const double bright = x - previous;  // a first difference keeps the lows out
        previous = x;
        out.mix(first + n, static_cast<float>(body.process(bright) * envelope * gain), pan);
    }
}

}  // namespace

StereoBuffer makeCheer()
{
    StereoBuffer out(static_cast<std::size_t>(kSeconds * StereoBuffer::kRate));
    std::mt19937 random(0x7a3b1c5u);

    for (int v = 0; v < kVoices; ++v) addShouter(out, random, 1000u + static_cast<std::uint32_t>(v));
    addRoar(out, random);

    for (int c = 0; c < kClappers; ++c) {
        // Tone, pan, gain and tempo are drawn once per clapper, so the claps in one series sound
        // like the same pair of hands.
        const double tone = uniform(random, 900.0, 2200.0);
        const auto pan = static_cast<float>(uniform(random, -0.9, 0.9));
        const double gain = uniform(random, 0.35, 0.8);
        const double interval = uniform(random, 0.19, 0.27);
        const double stop = uniform(random, 1.6, 1.9);
        // Each gap is redrawn within 15 ms of the clapper's tempo and is at least 0.175 s, so the
        // loop always advances. Claps start before 1.9 s and last 0.06 s, which keeps them inside
        // the 2-second buffer.
        for (double t = uniform(random, 0.12, 0.35); t < stop; t += interval + uniform(random, -0.015, 0.015)) {
            // Fades claps after 1.3 s: at 1.6 s the factor is 1 - 0.3 / 0.7, about 0.57. It stays
            // above zero because no clap starts as late as 2.0 s.
            const double fade = t > 1.3 ? 1.0 - (t - 1.3) / 0.7 : 1.0;
            addClap(out, random, t, tone, 2.5 * gain * fade, pan);
        }
    }

    Reverb hall(0.55, 0.4);
    // Reverb comes before normalising because it adds energy that the final level has to account
    // for.
    hall.apply(out, 0.3);
    out.normalise(-17.0, -1.5);
    out.fitTo(out.frames(), static_cast<std::size_t>(0.12 * StereoBuffer::kRate));
    return out;
}

}  // namespace soundpack
