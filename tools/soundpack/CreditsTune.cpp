/*
 * Composes a slow song in E flat: a two-bar introduction, a horn tune, a middle tune for the
 * flute, and the horn tune again with the flute doubling it. Accompanying parts are generated from
 * chord charts that end with bar 24. Bar 25 is a held chord that the parts write out themselves,
 * six beats long in the tune, strings and bass. Parts that enter late have their own copies of the
 * chart text, so a chord change must be made in each copy.
 */
#include "Arranger.h"
#include "Pieces.h"

namespace soundpack {

MidiSong composeCredits()
{
    MidiSong song("Tamaroku credits");
    song.setTempo(0.0, 92.0);  // 25 bars and a held chord: about 66 s

    const char* chartText = "Eb | Bb | "
                            "Eb | Bb | Cm | Ab | Eb | Fm7 | Bb7 | Eb | "
                            "Ab | Bb | Gm | Cm | Fm7 | Bb | Ab | Bb7 | "
                            "Eb | Bb | Cm | Ab | Fm7 Bb7 | Eb";
    const auto chart = chordChart(0.0, chartText);
    // The same chords as above without the two-bar introduction, for the pads that enter with the
    // horn at bar 3.
    const auto body = chordChart(barBeat(3), "Eb | Bb | Cm | Ab | Eb | Fm7 | Bb7 | Eb | "
                                             "Ab | Bb | Gm | Cm | Fm7 | Bb | Ab | Bb7 | "
                                             "Eb | Bb | Cm | Ab | Fm7 Bb7 | Eb");

    const char* tuneA = "G4:1.5 Ab4:0.5 Bb4:1 Eb5:1 "
                        "D5:2 C5:1 Bb4:1 "
                        "C5:1.5 D5:0.5 Eb5:1 G5:1 "
                        "F5:2 Eb5:1 C5:1 ";
    MidiTrack& horn = song.addTrack("Horn", 0, gm::kHorn);
    mixSettings(horn, 110, -10, 60);
    horn.phrase(barBeat(3), tuneA, 88, 0.97);
    horn.phrase(barBeat(7),
                "Bb4:1.5 C5:0.5 Eb5:1 Bb4:1 "
                "Ab4:1 C5:1 Eb5:1 F5:1 "
                "F5:1.5 Eb5:0.5 D5:1 C5:1 "
                "Eb5:3 r:1",
                88, 0.97);
    // Two bars of tune, then an Eb5 of six beats from bar 25, which ends together with the song.
    const char* tuneEnd = "Ab4:1 C5:1 D5:1 F5:1 G5:2 F5:1 Bb4:1 Eb5:6";
    horn.phrase(barBeat(19), tuneA, 94, 0.97);
    horn.phrase(barBeat(23), tuneEnd, 94, 0.97);

    // The flute sings the middle tune, then doubles the horn an octave up to the end.
    MidiTrack& flute = song.addTrack("Flute", 1, gm::kFlute);
    mixSettings(flute, 96, 12, 65);
    flute.phrase(barBeat(11),
                 "C6:1 Bb5:0.5 Ab5 Eb6:2 "
                 "D6:1 C6:0.5 Bb5 F5:2 "
                 "G5:1 Bb5:1 D6:1.5 C6:0.5 "
                 "Eb6:2 D6:1 C6:1 "
                 "Ab5:1 C6:1 F6:1.5 Eb6:0.5 "
                 "D6:2 Bb5:2 "
                 "C6:1 Eb6:1 Ab6:1 G6:0.5 F6 "
                 "F6:1.5 Eb6:0.5 D6:1 Bb5:1",
                 86, 0.95);
    // Set after the middle tune, which is already written in its high register, so that only the
    // doubling below is raised an octave.
    flute.setTranspose(12);
    flute.phrase(barBeat(19), tuneA, 70, 0.95);
    flute.phrase(barBeat(23), tuneEnd, 70, 0.95);

    MidiTrack& piano = song.addTrack("Piano", 2, gm::kPiano);
    mixSettings(piano, 92, -24, 50);
    // The chart ends with bar 24, so the arpeggio stops just before the written-out roll below.
    arpeggio(piano, chart, 51, 70, 0.5, 66, 1.6);
    // Five steps of 0.25 beat bring the roll to its top note at 1.25 beats. The full chord enters
    // there and lasts 4.75 beats, so it ends at beat 6 like the strings and bass.
    piano.phrase(barBeat(25), "Eb3:0.25 Bb3 Eb4 G4 Bb4 Eb5:2.75", 70, 1.0);
    // The rolled notes of the last chord ring on together.
    piano.chord(barBeat(25) + 1.25, 4.75, {51, 58, 63, 67, 70, 75}, 62);

    MidiTrack& strings = song.addTrack("Strings", 3, gm::kStrings);
    mixSettings(strings, 86, 20, 70);
    padChords(strings, body, 55, 67, 54);
    strings.chord(barBeat(25), 6.0, {51, 55, 58, 63, 67}, 62);

    MidiTrack& high = song.addTrack("High strings", 4, gm::kSlowStrings);
    mixSettings(high, 74, 30, 75);
    // Fourteen bars, from the middle tune at bar 11 to bar 24, the same stretch that the drum
    // patterns cover.
    padChords(high,
              chordChart(barBeat(11), "Ab | Bb | Gm | Cm | Fm7 | Bb | Ab | Bb7 | "
                                      "Eb | Bb | Cm | Ab | Fm7 Bb7 | Eb"),
              67, 79, 46);
    high.chord(barBeat(25), 6.0, {70, 75, 79}, 50);

    MidiTrack& bass = song.addTrack("Bass", 5, gm::kAcousticBass);
    mixSettings(bass, 100, 0, 30);
    bassFigure(bass, chart, "R:2 5:2", 39, 86, 0.95);
    bass.note(barBeat(25), 6.0, 39, 90);

    // A harp run leads back into the last tune.
    MidiTrack& harp = song.addTrack("Harp", 6, gm::kHarp);
    mixSettings(harp, 92, -30, 70);
    // Sixteen notes of 0.125 beat last two beats, so the run starts halfway through bar 18 and
    // hands over on the downbeat of bar 19.
    harp.phrase(barBeat(18) + 2.0, "Bb3:0.125 C4 D4 Eb4 F4 G4 Ab4 Bb4 C5 D5 Eb5 F5 G5 Ab5 Bb5 D6", 70, 3.0);

    MidiTrack& drums = song.addTrack("Drums", MidiTrack::kDrumChannel, 0);
    mixSettings(drums, 80, 0, 45);
    drumBars(drums, barBeat(11), 14, "x...x...x...x...", drum::kRide, 46);
    drumBars(drums, barBeat(11), 14, "x.......x.......", drum::kKick, 58);
    drumBars(drums, barBeat(11), 14, "............x...", drum::kSideStick, 44);
    drums.note(barBeat(19), 2.0, drum::kCrash, 66);
    drums.note(barBeat(25), 3.0, drum::kCrash, 58);

    // Beat 102, where the six-beat closing chord ends: 102 * 60 / 92 is about 66.5 s.
    song.setLengthBeats(barBeat(26) + 2.0);
    return song;
}

}  // namespace soundpack
