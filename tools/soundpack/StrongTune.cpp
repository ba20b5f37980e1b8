/*
 * Builds a 32-bar tune in 4/4 as one MidiSong, track by track. A single chord chart drives
 * clavinet and bass through the whole piece, while lead, brass and strings enter by section: a
 * four-bar intro, tune A, tune B, tune A again and four closing bars. Sections are placed with
 * barBeat, so changing the length of one means moving every later start bar, the drum fills and
 * the final length with it.
 */
#include "Arranger.h"
#include "Pieces.h"

namespace soundpack {

MidiSong composeStrongLevel()
{
    MidiSong song("Tamaroku strong");
    // 32 bars at 128 beats per minute last exactly 60 s.
    song.setTempoMicros(0.0, 468750);

    // The rows hold 4, 8, 8, 8 and 4 bars, matching the sections; a bar with two names, such as Bm
    // Em, changes chord halfway.
    const char* chartText = "G | Em | C | D | "
                            "G | D | Em | Bm | C | G | Am7 | D7 | "
                            "Em | C | G | D | Em | C | A7 | D | "
                            "G | D | Em | Bm | C | G | Am7 | D7 | "
                            "C | D | Bm Em | Am7 D7";
    const auto chart = chordChart(0.0, chartText);

    // Each row is one bar and must add up to four beats, with a note that has no length taking the
    // one before it: the second row is 1 + 0.5 + 0.5 + 1 + 0.5 + 0.5.
    const char* tuneA = "D5:0.5 G5 B5 A5 G5 D5 E5 G5 "
                        "F#5:1 A5:0.5 F#5 D5:1 r:0.5 D5 "
                        "E5:0.5 G5 B5:0.75 A5:0.25 G5:0.5 B5 E6:1 "
                        "D6:1.5 B5:0.5 F#5:1 r:1 "
                        "E5:0.5 G5 C6 B5 A5 G5 E5 G5 "
                        "D5:1 G5:0.5 B5 D6:1 B5:1 "
                        "C6:0.5 B5 A5 G5 E5 G5 A5 C6 "
                        "A5:1.5 F#5:0.5 D5:1 r:1 ";
    const char* tuneB = "G5:1.5 B5:1.5 E6:1 "
                        "E6:0.5 D6 C6:1 G5 E5 "
                        "D5:1.5 G5:1.5 B5:1 "
                        "A5:0.5 B5 A5:1 F#5 D5 "
                        "G5:1.5 B5:1.5 E6:1 "
                        "G6:0.5 F#6 E6:1 C6 G5 "
                        "A5:0.5 C#6 E6 G6 F#6 E6 C#6:1 "
                        "D6:2 r:1 D5:0.5 D5";

    MidiTrack& lead = song.addTrack("Square lead", 0, gm::kSquareLead);
    mixSettings(lead, 92, -6, 40, 20);
    // The two-beat rest holds the lead back until the middle of bar 3, leaving the start to the
    // brass hits.
    lead.phrase(barBeat(3), "r:2 E5:0.5 G5 C6 E6 D6:0.5 r A5 r F#5 A5 D5:1", 88, 0.85);
    lead.phrase(barBeat(5), tuneA, 90, 0.85);
    lead.phrase(barBeat(13), tuneB, 90, 0.88);
    lead.phrase(barBeat(21), tuneA, 92, 0.85);
    lead.phrase(barBeat(29),
                "E6:0.5 D6 C6 B5 C6:1 G5 "
                "F#6:0.5 E6 D6 C6 D6:1 A5 "
                "F#5:0.5 B5 D6:1 E5:0.5 G5 B5:1 "
                "C6:0.5 B5 A5:1 F#5:0.5 A5 D6 r",
                90, 0.85);

    // Brass doubles the second tune an octave down and punches the intro and the last lines.
    MidiTrack& brass = song.addTrack("Brass", 1, gm::kBrass);
    mixSettings(brass, 90, 16, 45);
    brass.setTranspose(-12);
    brass.phrase(barBeat(13), tuneB, 78, 0.9);
    // The octave shift is meant for the melody alone, so it is undone before the chord hits. These
    // calls go back to bar 1 after bar 13: the beat argument places the notes, not the order of
    // calls.
    brass.setTranspose(0);
    chordRhythm(brass, chordChart(0.0, "G | Em"), "x..x..x.", 0.5, 59, 71, 80, 0.7);
    chordRhythm(brass, chordChart(barBeat(29), "C | D | Bm Em | Am7 D7"), "x..x..x.", 0.5, 59, 71, 78, 0.7);

    MidiTrack& clav = song.addTrack("Clavinet", 2, gm::kClavinet);
    mixSettings(clav, 80, -26, 25);
    chordRhythm(clav, chart, ".x.x.x.x", 0.5, 59, 71, 70, 0.4);

    MidiTrack& strings = song.addTrack("Strings", 3, gm::kStrings);
    mixSettings(strings, 76, 26, 60);
    padChords(strings,
              chordChart(barBeat(13), "Em | C | G | D | Em | C | A7 | D | "
                                      "G | D | Em | Bm | C | G | Am7 | D7"),
              55, 67, 56);

    MidiTrack& bass = song.addTrack("Synth bass", 4, gm::kSynthBass);
    mixSettings(bass, 100, 0, 10);
    bassFigure(bass, chart, "R:0.5 R 8 R 5 R 8 5", 40, 88, 0.75);

    MidiTrack& drums = song.addTrack("Drums", MidiTrack::kDrumChannel, 0);
    mixSettings(drums, 96, 0, 25);
    // Sixteen characters make one bar of sixteenths, so the kick falls on steps 1, 7, 9 and 15.
    drumBars(drums, 0.0, 32, "x.....x.x.....x.", drum::kKick, 90);
    drumBars(drums, 0.0, 32, "....x.......x...", drum::kSnare, 84);
    drumBars(drums, 0.0, 32, "x.xxx.xxx.xxx.x.", drum::kClosedHat, 52);
    drumBars(drums, 0.0, 32, "..............x.", drum::kOpenHat, 56);
    // Eight quarter-beat steps from the third beat fill the rest of the bar and lead into the
    // crash that opens the next section; bar 4 gives beat 14 up to 16.
    for (int bar : {4, 12, 20, 28}) drums.pattern(barBeat(bar) + 2.0, "x.xxxxXX", 0.25, drum::kSnare, 76);
    drums.pattern(barBeat(32) + 2.0, "x.x.", 0.25, drum::kSnare, 80);
    for (int bar : {1, 5, 13, 21, 29}) drums.note(barBeat(bar), 1.0, drum::kCrash, 96);
    drumBars(drums, barBeat(13), 8, "....x.......x...", drum::kClap, 60);

    // Bar 33 would start at beat 128, and 128 beats of 0.46875 s make the 60 s to which main cuts
    // the loop.
    song.setLengthBeats(barBeat(33));
    return song;
}

}  // namespace soundpack
