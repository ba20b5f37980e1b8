/*
 * Composes a 24-bar loop whose tune passes from marimba to clarinet and back over pizzicato, bass
 * and drums. One chord chart drives pizzicato and bass, while the melodies are literal phrases
 * placed by bar, so a change of harmony has to be made in both. Bars are counted from 1 and hold
 * four beats.
 */
#include "Arranger.h"
#include "Pieces.h"

namespace soundpack {

MidiSong composeNormalLevel()
{
    MidiSong song("Tamaroku normal");
    // 24 bars of 4/4 in 47 s: 47,000,000 us / 96 beats, so the loop restarts on a bar line.
    song.setTempoMicros(0.0, 489583);

    // The three source lines hold 10, 8 and 6 bars. Two symbols without a bar line between them
    // share a bar.
    const char* chartText = "F | C7 | F | Dm | Gm7 | C7 | F | Am | Bb | C7 | "
                            "Bb | C | Am | Dm | Gm | C | F | C7 | "
                            "F | Dm | Gm7 C7 | F | Bb C | Gm7 C7";
    const auto chart = chordChart(0.0, chartText);

    MidiTrack& marimba = song.addTrack("Marimba", 0, gm::kMarimba);
    mixSettings(marimba, 112, -8, 40);
    // Two bars of four beats, used at bars 3 and 19. The rest has no length of its own and takes
    // 0.5 from the note before it.
    const char* tuneA = "A5:0.5 r F5 A5 C6:1 A5:0.5 F5 "
                        "D5:0.5 F5 A5:1 G5:0.5 F5 D5:1 ";
    // Two beats of rest and four half-beat notes lead into bar 3.
    marimba.phrase(barBeat(2), "r:2 C5:0.5 D5 E5 G5", 92, 0.6);
    marimba.phrase(barBeat(3), tuneA, 96, 0.6);
    marimba.phrase(barBeat(5),
                   "Bb5:0.5 r G5 Bb5 D6:0.75 C6:0.25 Bb5:0.5 A5 "
                   "G5:1 E5:0.5 G5 C5:1 r:1 "
                   "F5:0.5 A5 C6 A5 F5 A5 C6:1 "
                   "E6:1 C6:0.5 A5 E5:1 r:1 "
                   "D6:0.5 C6 Bb5 A5 G5 F5 D5:1 "
                   "E5:0.5 G5 Bb5 G5 E5:1 r:1",
                   96, 0.6);
    // Under the clarinet's tune the marimba only ripples.
    arpeggio(marimba, chordChart(barBeat(11), "Bb | C | Am | Dm | Gm | C | F | C7"), 65, 77, 0.5, 58, 0.5);
    // The tune returns after the eight arpeggio bars, 11 to 18; the phrase after it fills bars 21
    // to 24.
    marimba.phrase(barBeat(19), tuneA, 96, 0.6);
    marimba.phrase(barBeat(21),
                   "Bb5:0.5 G5 D5 G5 C6 Bb5 G5 E5 "
                   "F5:1 A5:0.5 C6 F6:1 r:1 "
                   "D6:0.5 r C6 r Bb5 A5 G5 E5 "
                   "F5:0.5 G5 A5 Bb5 C6:0.5 r:1.5",
                   96, 0.6);

    MidiTrack& clarinet = song.addTrack("Clarinet", 1, gm::kClarinet);
    mixSettings(clarinet, 96, 14, 45);
    // This fill and the next two fall on the fourth beat of bars 6, 8 and 10, where the marimba
    // rests.
    clarinet.phrase(barBeat(6), "r:3 C5:0.25 D5 E5 G5", 70, 0.8);
    clarinet.phrase(barBeat(8), "r:3 E5:0.5 C5", 70, 0.8);
    clarinet.phrase(barBeat(10), "r:3 G4:0.5 A4", 72, 0.85);
    // Eight lines of tune cover bars 11 to 18, the long notes bars 19 to 22, and the last line
    // bars 23 and 24.
    clarinet.phrase(barBeat(11),
                    "D5:1.5 C5:0.5 Bb4:1 D5:1 "
                    "E5:1.5 D5:0.5 C5:1 E5:1 "
                    "C5:1 E5:1 A5:1.5 G5:0.5 "
                    "F5:2 D5:1 r:1 "
                    "Bb4:1 D5:1 G5:1.5 F5:0.5 "
                    "E5:1 G5:1 C6:1 Bb5:1 "
                    "A5:1.5 G5:0.5 F5:1 C5:1 "
                    "E5:1 G5:1 Bb5:1 r:1 "
                    "C5:2 A4:2 D5:2 F5:2 D5:2 E5:2 F5:2 r:2 "
                    "F4:1 r:1 G4:1 r:1 Bb4:1 r:3",
                    84, 0.92);

    MidiTrack& pizz = song.addTrack("Pizzicato", 2, gm::kPizzicato);
    mixSettings(pizz, 92, 24, 40);
    chordRhythm(pizz, chart, ".x.x", 1.0, 60, 72, 74, 0.5);

    MidiTrack& bass = song.addTrack("Bass", 3, gm::kAcousticBass);
    mixSettings(bass, 106, 0, 20);
    // The figure's lengths add up to one bar of four beats.
    bassFigure(bass, chart, "R:1 5:1 R:1 5:0.5 A:0.5", 41, 96, 0.6);

    MidiTrack& drums = song.addTrack("Drums", MidiTrack::kDrumChannel, 0);
    mixSettings(drums, 90, 0, 30);
    // The regular kick, side stick and hat end with bar 23, leaving bar 24 to its own pattern.
    drumBars(drums, 0.0, 23, "x.......x.......", drum::kKick, 80);
    drumBars(drums, barBeat(2), 22, "....x.......x...", drum::kSideStick, 72);
    drumBars(drums, 0.0, 23, "x.x.x.x.x.x.x.x.", drum::kClosedHat, 50);
    drumBars(drums, barBeat(11), 8, ".x.x.x.x.x.x.x.x", drum::kShaker, 42);
    drums.pattern(barBeat(10), "....x.......x.xx", 0.25, drum::kSideStick, 70);
    drums.pattern(barBeat(24), "x...x...x.......", 0.25, drum::kKick, 80);
    drums.pattern(barBeat(24), "....x...xx......", 0.25, drum::kSideStick, 74);
    drums.note(barBeat(19), 1.0, drum::kCrash, 80);
    drums.note(barBeat(22) + 2.0, 1.0, drum::kTriangle, 70);

    // Both melodies end in rests, so the length is set explicitly: 96 beats, or 46,080 ticks.
    song.setLengthBeats(barBeat(25));
    return song;
}

}  // namespace soundpack
