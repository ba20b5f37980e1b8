#include "Arranger.h"
#include "Effects.h"
#include "FluidRenderer.h"
#include "MidiSong.h"
#include "WahFilter.h"

#include <cmath>
#include <numbers>

namespace soundpack {
namespace {

constexpr double kBeatSeconds = 0.6;  // 100 beats per minute
constexpr double kStarts[4] = {0.0, 0.75, 1.5, 2.25};
constexpr double kLengths[4] = {0.7, 0.7, 0.7, 2.1};
constexpr int kPitches[4] = {70, 69, 65, 64};  // Bb4, A4, F4, E4: three drooping steps and a long last note

// Each note swells a little as the mute opens and fades as it closes.
void swell(MidiTrack& track, double beat, double beats)
{
    constexpr int kSteps = 12;
    for (int i = 0; i <= kSteps; ++i) {
        const double x = double(i) / kSteps;
        const double open = std::sin(std::numbers::pi * std::min(1.0, x * 1.6));
        track.controller(beat + x * beats, cc::kExpression, static_cast<int>(70 + 55 * open));
    }
}

MidiSong composeLostJingle()
{
    MidiSong song("Tamaroku lost");
    song.setTempo(0.0, 60.0 / kBeatSeconds);

    MidiTrack& lead = song.addTrack("Muted trumpet", 0, gm::kMutedTrumpet);
    mixSettings(lead, 116, -6, 45);
    MidiTrack& low = song.addTrack("Trombone", 1, gm::kTrombone);
    mixSettings(low, 100, 10, 45);
    for (int i = 0; i < 4; ++i) {
        for (MidiTrack* part : {&lead, &low}) {
            const int octave = part == &lead ? 0 : -12;
            part->note(kStarts[i], kLengths[i], kPitches[i] + octave, part == &lead ? 104 : 84);
            swell(*part, kStarts[i], i < 3 ? kLengths[i] : 0.6);
        }
    }
    // The last note: a slow vibrato, then the pitch sags a semitone as it fades.
    for (MidiTrack* part : {&lead, &low}) {
        for (int i = 0; i <= 40; ++i) {
            const double t = 0.6 + i * 0.04;
            const double vibrato = 700.0 * std::sin(2.0 * std::numbers::pi * 3.0 * (t - 0.6));
            const double sag = t > 1.3 ? -4096.0 * (t - 1.3) / 0.8 : 0.0;
            part->pitchBend(kStarts[3] + t, static_cast<int>(vibrato + sag));
            part->controller(kStarts[3] + t, cc::kExpression, static_cast<int>(120 - 50 * (t - 0.6) / 1.6));
        }
        part->pitchBend(kStarts[3] + 2.3, 0);
    }
    song.setLengthBeats(4.5);
    return song;
}

// The mute's "wah": every note opens from "oo" to "ah" and closes; the last one wobbles shut.
Curve wahCentre()
{
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 3; ++i) {
        const double start = kStarts[i] * kBeatSeconds;
        points.insert(points.end(), {{start, 380.0}, {start + 0.16, 1900.0}, {start + 0.40, 480.0}});
    }
    const double last = kStarts[3] * kBeatSeconds;
    points.insert(points.end(), {{last, 380.0},
                                 {last + 0.2, 1700.0},
                                 {last + 0.45, 650.0},
                                 {last + 0.65, 1400.0},
                                 {last + 0.9, 600.0},
                                 {last + 1.05, 1000.0},
                                 {last + 1.4, 380.0}});
    return Curve(std::move(points));
}

}  // namespace

StereoBuffer makeLostJingle(FluidRenderer& renderer)
{
    StereoBuffer pcm = renderer.render(composeLostJingle().toBytes(), 2.0);
    WahFilter(wahCentre(), 3.5, 0.8).apply(pcm);
    pcm.normalise(-18.0, -1.5);
    pcm.trimTrailingSilence(-60.0, static_cast<std::size_t>(0.2 * StereoBuffer::kRate));
    return pcm;
}

}  // namespace soundpack
