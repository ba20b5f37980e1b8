/*
 * Turns chord charts and step strings into the notes of an accompaniment. chordChart parses the
 * text into timed spans, and the bass, rhythm, pad and arpeggio writers walk those spans and add
 * notes to the track they are given, with positions and lengths in beats. They only read the
 * chart, so one chart can serve several parts. The bass figure, the rhythm and the arpeggio start
 * afresh at each chord instead of running on across the change.
 */
#include "Arranger.h"

#include "NoteText.h"

#include <algorithm>
#include <stdexcept>

namespace soundpack {
namespace {

// The views point into `text`, so chordChart copies each symbol into its span.
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        std::size_t end = pos;
        while (end < text.size() && text[end] != ' ') ++end;
        if (end > pos) out.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

}  // namespace

std::vector<ChordSpan> chordChart(double startBeat, std::string_view chart, double beatsPerBar)
{
    std::vector<ChordSpan> spans;
    double bar = startBeat;
    std::size_t pos = 0;
    // `<=` lets an empty chart or one ending in '|' reach the empty-bar check and throw.
    while (pos <= chart.size()) {
        const std::size_t end = std::min(chart.find('|', pos), chart.size());
        const auto chords = words(chart.substr(pos, end - pos));
        if (chords.empty()) throw std::invalid_argument("empty bar in chord chart");
        const double each = beatsPerBar / double(chords.size());
        for (std::size_t i = 0; i < chords.size(); ++i)
            spans.push_back({bar + each * double(i), each, std::string(chords[i])});
        bar += beatsPerBar;
        pos = end + 1;
    }
    return spans;
}

void mixSettings(MidiTrack& track, int volume, int pan, int reverb, int chorus)
{
    track.controller(0.0, cc::kVolume, volume);
    // Moves -64..63 onto the controller's 0..127.
    track.controller(0.0, cc::kPan, 64 + pan);
    track.controller(0.0, cc::kReverb, reverb);
    track.controller(0.0, cc::kChorus, chorus);
}

void bassFigure(MidiTrack& track, const std::vector<ChordSpan>& chart, std::string_view figure, int rootFloor,
                int velocity, double gate)
{
    const auto steps = parseFigure(figure);
    for (std::size_t c = 0; c < chart.size(); ++c) {
        const ChordSpan& span = chart[c];
        const std::vector<int> tones = chordPitches(span.symbol, rootFloor);
        // The last chord approaches the first one's root, so a looped chart joins up.
        const int nextRoot = chordPitches(chart[(c + 1) % chart.size()].symbol, rootFloor)[0];
        double beat = span.beat;
        const double end = span.beat + span.beats;
        // The tolerance keeps rounding in the summed beats from adding a sliver of a note at the
        // chord's end.
        for (std::size_t i = 0; beat < end - 1e-9; i = (i + 1) % steps.size()) {
            const auto& [degree, beats] = steps[i];
            // A step is cut at the chord's end: with steps of 1.5 beats, a 2-beat chord gets 1.5
            // and then 0.5.
            const double length = std::min(beats, end - beat);
            // Stays negative for a rest or an unknown degree, which takes up its time without a
            // note.
            int pitch = -1;
            switch (degree) {
            case 'R': pitch = tones[0]; break;
            case '3': pitch = tones[1]; break;
            case '5': pitch = tones[2]; break;
            case '7': pitch = tones.size() > 3 ? tones[3] : tones[0] + 10; break;
            case '8': pitch = tones[0] + 12; break;
            case 'A': pitch = nextRoot - 1; break;
            default: break;
            }
            if (pitch >= 0) track.note(beat, length * gate, pitch, velocity);
            beat += length;
        }
    }
}

void chordRhythm(MidiTrack& track, const std::vector<ChordSpan>& chart, std::string_view steps, double stepBeats,
                 int low, int high, int velocity, double gate)
{
    for (const ChordSpan& span : chart) {
        const std::vector<int> tones = chordTonesInRange(span.symbol, low, high);
        double beat = span.beat;
        for (std::size_t i = 0; beat < span.beat + span.beats - 1e-9; ++i, beat += stepBeats) {
            const char step = steps[i % steps.size()];
            if (step == 'x' || step == 'X' || step == 'g') {
                // From a velocity of 90, 'X' gives 105 and 'g' gives 60.
                const int v = step == 'X' ? velocity + 15 : step == 'g' ? velocity * 2 / 3 : velocity;
                track.chord(beat, stepBeats * gate, tones, v);
            }
        }
    }
}

void padChords(MidiTrack& track, const std::vector<ChordSpan>& chart, int low, int high, int velocity)
{
    for (const ChordSpan& span : chart)
        track.chord(span.beat, span.beats * 0.98, chordTonesInRange(span.symbol, low, high), velocity);
}

void arpeggio(MidiTrack& track, const std::vector<ChordSpan>& chart, int low, int high, double stepBeats, int velocity,
              double gate)
{
    for (const ChordSpan& span : chart) {
        const std::vector<int> tones = chordTonesInRange(span.symbol, low, high);
        // An empty range would wrap `size() - 1` below and leave no cycle to index.
        if (tones.empty()) continue;
        // Up and back down without repeating the turning notes.
        std::vector<int> cycle = tones;
        // Four tones 0 1 2 3 gain 2 and 1, a cycle of six; one or two tones gain nothing.
        for (std::size_t i = tones.size() - 1; i-- > 1;) cycle.push_back(tones[i]);
        double beat = span.beat;
        for (std::size_t i = 0; beat < span.beat + span.beats - 1e-9; ++i, beat += stepBeats)
            track.note(beat, stepBeats * gate, cycle[i % cycle.size()], velocity - (i % 2 == 1 ? 8 : 0));
    }
}

void drumBars(MidiTrack& track, double startBeat, int bars, std::string_view steps, int pitch, int velocity,
              double beatsPerBar)
{
    // The string's length sets the grid: 16 steps in 4 beats are 0.25 each.
    const double stepBeats = beatsPerBar / double(steps.size());
    for (int bar = 0; bar < bars; ++bar)
        track.pattern(startBeat + bar * beatsPerBar, steps, stepBeats, pitch, velocity);
}

}  // namespace soundpack
