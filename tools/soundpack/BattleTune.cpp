/*
 * Composes a 32-bar song at 160 beats per minute and returns it as a MidiSong. Five chord charts
 * are built first and joined in playing order; the ostinato and timpani follow the joined chart,
 * while pads, brass and bass take single sections so the texture changes between them. The parts
 * are tied together only by bar numbers, so moving a section means moving its chart, phrases,
 * fills and crashes alike. The charts stop after bar 31, and bar 32 is a closing D minor chord
 * written by hand in the parts that play it.
 */
#include "Arranger.h"
#include "NoteText.h"
#include "Pieces.h"

#include <map>
#include <string>

namespace soundpack {
namespace {

// The strings' eighth-note engine: root, octave, root, fifth, root, octave, sixth, fifth. The
// sixth is the one the key allows, so the figure stays dark over every chord.
void ostinato(MidiTrack& track, const std::vector<ChordSpan>& chart, int velocity)
{
    // Semitones above the root, looked up with at(), so a chord symbol missing here throws
    // std::out_of_range. Add an entry before using a new chord in the charts.
    static const std::map<std::string, int> kSixth{{"Dm", 8}, {"Bb", 9}, {"C", 9}, {"A", 8},
                                                   {"A7", 8}, {"Gm", 9}, {"Eb", 9}};
    for (const ChordSpan& span : chart) {
        const int root = chordPitches(span.symbol, 45)[0];
        const int steps[8] = {0, 12, 0, 7, 0, 12, kSixth.at(span.symbol), 7};
        // Two notes per beat: a 4-beat span plays all eight steps, while a 2-beat span plays four
        // (0, 12, 0, 7) and never reaches the sixth. The figure restarts on the root with each
        // chord.
        for (int i = 0; i < int(span.beats * 2.0); ++i)
            track.note(span.beat + i * 0.5, 0.4, root + steps[i % 8], velocity + (i % 2 == 0 ? 10 : 0));
    }
}

}  // namespace

MidiSong composeStrongestLevel()
{
    MidiSong song("Tamaroku strongest");
    song.setTempo(0.0, 160.0);  // 32 bars: 48 s

    const char* sectionA = "Dm | Bb | C | A | Dm | Bb | Gm | A7";
    const char* sectionB = "Gm | Dm | Eb | A | Gm | Dm | Bb C | A";
    const auto intro = chordChart(0.0, "Dm | Dm | Bb | A");
    const auto a1 = chordChart(barBeat(5), sectionA);
    const auto b = chordChart(barBeat(13), sectionB);
    const auto a2 = chordChart(barBeat(21), sectionA);
    const auto outro = chordChart(barBeat(29), "Dm | Bb | A");
    std::vector<ChordSpan> chart;
    for (const auto* part : {&intro, &a1, &b, &a2, &outro}) chart.insert(chart.end(), part->begin(), part->end());

    // A note without a length keeps the last one given, so "F5:0.5 E5 D5:1 A5:1.5 F5:0.5" adds up
    // to 4 beats. Each source line of the two main tunes fills one bar, eight bars in all,
    // matching the charts.
    const char* tuneA = "D5:1.5 E5:0.5 F5:1 A5:1 "
                        "Bb5:1.5 A5:0.5 F5:1 D5:1 "
                        "E5:1 G5:1 C6:1.5 Bb5:0.5 "
                        "A5:2 G#5:1 E5:1 "
                        "F5:0.5 E5 D5:1 A5:1.5 F5:0.5 "
                        "D6:1.5 C6:0.5 Bb5:1 F5:1 "
                        "G5:0.5 A5 Bb5 C6 D6:1 Bb5:1 "
                        "C#6:1.5 Bb5:0.5 A5:1 E5:1 ";
    const char* tuneB = "G5:0.5 r G5 Bb5 D6:1 C6:1 "
                        "A5:0.5 r A5 F5 D5:2 "
                        "Eb5:0.5 r G5 Bb5 Eb6:1 D6:1 "
                        "C#6:2 A5:1 E5:1 "
                        "Bb5:1 A5:0.5 G5 D6:1 Bb5:1 "
                        "A5:1 G5:0.5 F5 D5:1 F5:1 "
                        "Bb5:0.5 A5 Bb5 D6 C6 Bb5 C6 E6 "
                        "A5:1 r:0.5 A5 G#5 A5 E6:1 ";
    // Three full bars and one beat: the last D6 falls on the downbeat of bar 32 with the closing
    // chord.
    const char* outroTune = "D6:1.5 C6:0.5 A5:1 F5:1 "
                            "Bb5:1.5 A5:0.5 F5:1 D5:1 "
                            "A4:0.5 C#5 E5 G5 A5 C#6 E6 F6 "
                            "D6:1";

    MidiTrack& lead = song.addTrack("Synth brass", 0, gm::kSynthBrass);
    mixSettings(lead, 104, -4, 40);
    MidiTrack& edge = song.addTrack("Saw lead", 1, gm::kSawLead);
    mixSettings(edge, 70, 8, 30, 30);
    for (MidiTrack* voice : {&lead, &edge}) {
        // Both voices play the same notes, the saw quieter. The added 4 and 6 lift the repeat and
        // the ending, taking the brass from 96 to 100 and then 102.
        const int v = voice == &lead ? 96 : 70;
        voice->phrase(barBeat(5), tuneA, v, 0.9);
        voice->phrase(barBeat(13), tuneB, v, 0.88);
        voice->phrase(barBeat(21), tuneA, v + 4, 0.9);
        voice->phrase(barBeat(29), outroTune, v + 6, 0.9);
    }

    MidiTrack& strings = song.addTrack("String ostinato", 2, gm::kStrings);
    mixSettings(strings, 92, -24, 45);
    ostinato(strings, chart, 74);
    strings.chord(barBeat(32), 1.5, {50, 57, 62, 65}, 72);

    MidiTrack& tremolo = song.addTrack("Tremolo strings", 3, gm::kTremoloStrings);
    mixSettings(tremolo, 76, 26, 60);
    padChords(tremolo, b, 62, 74, 60);
    padChords(tremolo, outro, 62, 74, 66);

    MidiTrack& brass = song.addTrack("Brass", 4, gm::kBrass);
    mixSettings(brass, 88, 20, 45);
    // Repeats the last two chords of the intro so that the brass can enter at bar 3; keep it in
    // step with the intro chart. Eight half-beat steps fill a bar, with hits at beats 0, 1.5 and
    // 3.
    chordRhythm(brass, chordChart(barBeat(3), "Bb | A"), "x..x..x.", 0.5, 57, 69, 82, 0.7);
    chordRhythm(brass, a1, "x..x..x.", 0.5, 57, 69, 76, 0.7);
    chordRhythm(brass, a2, "x..x..x.", 0.5, 57, 69, 80, 0.7);
    chordRhythm(brass, outro, "x..x..x.", 0.5, 57, 69, 86, 0.7);
    brass.chord(barBeat(32), 1.5, {57, 62, 65, 69}, 74);

    MidiTrack& bass = song.addTrack("Synth bass", 5, gm::kSynthBass2);
    mixSettings(bass, 100, 0, 10);
    bassFigure(bass, chordChart(barBeat(3), "Bb | A"), "R:0.5", 33, 84, 0.7);
    bassFigure(bass, a1, "R:0.5", 33, 92, 0.7);
    bassFigure(bass, b, "R:0.5 R 8 R", 33, 92, 0.7);
    bassFigure(bass, a2, "R:0.5", 33, 94, 0.7);
    bassFigure(bass, outro, "R:0.5 R 8 R", 33, 96, 0.7);
    bass.note(barBeat(32), 1.5, 38, 76);

    MidiTrack& timpani = song.addTrack("Timpani", 6, gm::kTimpani);
    mixSettings(timpani, 100, 0, 50);
    for (const ChordSpan& span : chart) {
        // Strikes where a chord starts, so a bar with two chords gets two strokes. The outro is
        // left out, which keeps bar 31 clear for the roll.
        if (span.beat < barBeat(29)) timpani.note(span.beat, 1.0, chordPitches(span.symbol, 40)[0], 92);
    }
    for (int bar : {4, 31}) {
        // Sixteen quarter-beat strokes fill the bar while the velocity climbs from 60 to 105,
        // leading into bars 5 and 32.
        for (int i = 0; i < 16; ++i) timpani.note(barBeat(bar) + i * 0.25, 0.25, 45, 60 + i * 3);
    }
    timpani.note(barBeat(32), 2.0, 38, 78);

    MidiTrack& drums = song.addTrack("Drums", MidiTrack::kDrumChannel, 0);
    mixSettings(drums, 100, 0, 25);
    drumBars(drums, 0.0, 4, "x.x.x.x.x.x.x.x.", drum::kClosedHat, 58);
    drumBars(drums, barBeat(3), 2, "x...x...x...x...", drum::kKick, 92);
    // Eight steps of 0.25 take the second half of bar 4, ending exactly where the full beat
    // starts.
    drums.pattern(barBeat(4) + 2.0, "xxxxXXXX", 0.25, drum::kSnare, 76);
    // 27 bars from bar 5 run through bar 31, so the groove stops before the final hit.
    drumBars(drums, barBeat(5), 27, "x..xx...x..xx.x.", drum::kKick, 84);
    drumBars(drums, barBeat(5), 27, "....x.......x...", drum::kSnare, 92);
    drumBars(drums, barBeat(5), 27, "x.x.x.x.x.x.x.x.", drum::kClosedHat, 60);
    // Bars 12, 20 and 28 each close a section; the fill covers their last two beats and the crash
    // below marks the next downbeat.
    for (int bar : {12, 20, 28}) drums.pattern(barBeat(bar) + 2.0, "x.xxx.xX", 0.25, drum::kMidTom, 90);
    drums.pattern(barBeat(31), "x.x.x.x.xxxxXXXX", 0.25, drum::kSnare, 86);
    for (int bar : {5, 13, 21, 29}) drums.note(barBeat(bar), 1.0, drum::kCrash, 104);
    drums.note(barBeat(32), 2.0, drum::kCrash2, 84);
    drums.note(barBeat(32), 0.5, drum::kKick, 84);

    song.setLengthBeats(barBeat(33));
    return song;
}

}  // namespace soundpack
