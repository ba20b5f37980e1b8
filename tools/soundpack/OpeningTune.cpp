/*
 * Composes a 17-bar opening at 144 beats per minute for trumpet, glockenspiel, brass, strings,
 * piano, bass and drums. Melodies are literal phrases, while the harmony comes from chord charts
 * spread over rhythms and figures. The charts are written out per part, so a chord change has to
 * be repeated in strings, piano and bass, and in the brass for bars 11 to 15. They end by bar 16,
 * and bar 17 is closed by hand-placed chords and hits.
 */
#include "Arranger.h"
#include "Pieces.h"

namespace soundpack {

MidiSong composeOpening()
{
    MidiSong song("Tamaroku opening");
    song.setTempo(0.0, 144.0);

    // Two bars of fanfare, an eight-bar tune, a four-bar lift, a run up and the final chord.
    MidiTrack& lead = song.addTrack("Trumpet", 0, gm::kTrumpet);
    mixSettings(lead, 108, 0, 40, 10);
    // Each source line adds up to four beats, so the numbers on the right are bars; a line with
    // another sum would shift all later bars against the other parts. The space closing each
    // string separates its last note from the first of the next line.
    const char* tune = "A4:0.5 D5 F#5 A5:1.5 F#5:0.5 A5 "             // 1
                       "B5:0.75 A5:0.25 G5:0.5 F#5 E5:1 r "           // 2
                       "F#5:1 D5:0.5 E5 F#5 A5:1 F#5:0.5 "            // 3
                       "G5:1.5 B5:0.5 A5 G5 F#5 E5 "                  // 4
                       "E5:1 C#5:0.5 D5 E5 G5:1 E5:0.5 "              // 5
                       "F#5:1.5 E5:0.5 D5:1 A4:0.5 B4 "               // 6
                       "D5:1 B4:0.5 D5 F#5:1 B5 "                     // 7
                       "A5:0.5 G5 F#5 G5 B5:1 G5 "                    // 8
                       "G#5:1 E5:0.5 F#5 G#5 B5:1 D6:0.5 "            // 9
                       "C#6:1.5 B5:0.5 A5:1 r "                       // 10
                       "B5:0.5 B5 r:0.25 B5:0.75 A5:0.5 G5 A5:1 "     // 11
                       "C#6:0.5 C#6 r:0.25 C#6:0.75 B5:0.5 A5 B5:1 "  // 12
                       "A5:0.5 F#5 A5 C#6:1 B5:0.5 A5:1 "             // 13
                       "B5:1.5 A5:0.5 F#5 D5 E5:1 "                   // 14
                       "G5:0.5 F#5 E5 G5 A5 B5 C#6 E6 "               // 15
                       "D6:0.75 C#6:0.25 D6:0.5 A5 B5 C#6 D6:1 "      // 16
                       "r:0.5 A5:0.5 D6:3";                           // 17
    lead.phrase(0.0, tune, 92, 0.88);

    // The glockenspiel sparkles an octave above from the lift to the end.
    MidiTrack& glock = song.addTrack("Glockenspiel", 1, gm::kGlockenspiel);
    mixSettings(glock, 80, 20, 50);
    // Must come before the phrase, because the shift is added as each note is stored. The highest
    // written note, E6 (88), sounds as 100.
    glock.setTranspose(12);
    // Repeats the trumpet's bars 11 to 17 with a shorter last note, so an edit to the lift belongs
    // in both.
    glock.phrase(barBeat(11),
                 "B5:0.5 B5 r:0.25 B5:0.75 A5:0.5 G5 A5:1 "
                 "C#6:0.5 C#6 r:0.25 C#6:0.75 B5:0.5 A5 B5:1 "
                 "A5:0.5 F#5 A5 C#6:1 B5:0.5 A5:1 "
                 "B5:1.5 A5:0.5 F#5 D5 E5:1 "
                 "G5:0.5 F#5 E5 G5 A5 B5 C#6 E6 "
                 "D6:0.75 C#6:0.25 D6:0.5 A5 B5 C#6 D6:1 "
                 "r:0.5 A5:0.5 D6:2",
                 70, 0.6);

    MidiTrack& brass = song.addTrack("Brass", 2, gm::kBrass);
    mixSettings(brass, 92, -18, 45);
    brass.phrase(0.0,
                 "D4+F#4+A4:0.5 r:1 D4+F#4+A4:0.5 r:0.5 D4+F#4+A4:1.5 "
                 "G4+B4+D5:0.75 G4+B4+D5:0.25 r:1 A4+C#5+E5:1 r:1",
                 90, 0.9);
    // Eight half-beat steps fill a bar, with hits 0, 1.5 and 3 beats into it. The chart covers
    // bars 11 to 15, so the brass is silent in bar 16 before the final chord.
    chordRhythm(brass, chordChart(barBeat(11), "G | A | F#m | Bm | Em7 A7"), "x..x..x.", 0.5, 62, 74, 72, 0.8);
    // Enters half a beat into bar 17 with the trumpet's A5 and lasts to the end of the bar.
    brass.chord(barBeat(17) + 0.5, 3.5, {62, 66, 69, 74}, 96);

    MidiTrack& strings = song.addTrack("Strings", 3, gm::kStrings);
    mixSettings(strings, 84, 18, 60);
    // Fourteen bars, 3 to 16.
    padChords(strings, chordChart(barBeat(3), "D | G | A | D | Bm | G | E7 | A7 | G | A | F#m | Bm | Em7 A7 | D"), 62,
              74, 62);
    // The strings take the final chord on the bar line, half a beat before brass, piano and bass.
    strings.chord(barBeat(17), 4.0, {50, 57, 62, 66, 69}, 80);

    MidiTrack& piano = song.addTrack("Piano", 4, gm::kPiano);
    mixSettings(piano, 78, -30, 35);
    chordRhythm(piano, chordChart(barBeat(3), "D | G | A | D | Bm | G | E7 | A7 | G | A | F#m | Bm | Em7 A7 | D"),
                ".x.x.x.x", 0.5, 60, 72, 70, 0.45);
    piano.chord(barBeat(17) + 0.5, 3.0, {50, 57, 62, 66, 69, 74}, 90);

    MidiTrack& bass = song.addTrack("Bass", 5, gm::kFingerBass);
    mixSettings(bass, 100, 0, 15);
    // This chart starts at bar 1, so it has two fanfare bars ahead of the fourteen in the other
    // charts.
    bassFigure(bass, chordChart(0.0, "D | G A | D | G | A | D | Bm | G | E7 | A7 | G | A | F#m | Bm | Em7 A7 | D"),
               "R:1 5:0.5 R 8:1 5:1", 38, 92, 0.85);
    bass.note(barBeat(17) + 0.5, 3.0, 38, 100);

    MidiTrack& drums = song.addTrack("Drums", MidiTrack::kDrumChannel, 0);
    mixSettings(drums, 96, 0, 30);
    drumBars(drums, 0.0, 16, "x.......x.x.....", drum::kKick, 88);
    // The snare covers bars 1 to 9, a fill in bar 10, bars 11 to 15 and a fill in bar 16.
    drumBars(drums, 0.0, 9, "....x.......x...", drum::kSnare, 80);
    drums.pattern(barBeat(10), "....x.......xxxx", 0.25, drum::kSnare, 80);
    drumBars(drums, barBeat(11), 5, "....x.......x...", drum::kSnare, 84);
    // Each 'X' adds 20 to the velocity, so the accents play at 102.
    drums.pattern(barBeat(16), "....x...x.xxXxXX", 0.25, drum::kSnare, 82);
    drumBars(drums, 0.0, 16, "x.x.x.x.x.x.x.x.", drum::kClosedHat, 62);
    // Crashes mark the fanfare, the tune and the lift.
    for (int bar : {1, 3, 11}) drums.note(barBeat(bar), 1.0, drum::kCrash, 100);
    drums.note(barBeat(17) + 0.5, 2.0, drum::kCrash, 110);
    drums.note(barBeat(17) + 0.5, 0.5, drum::kKick, 110);
    drumBars(drums, barBeat(11), 4, "..x...x...x...x.", drum::kTambourine, 60);

    // Seventeen bars are 68 beats or 32,640 ticks, about 28.3 seconds at this tempo.
    song.setLengthBeats(barBeat(18));
    return song;
}

}  // namespace soundpack
