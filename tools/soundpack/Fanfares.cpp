/*
 * Composes two short victory fanfares, each returned as a finished MidiSong. No chord chart is
 * used: the parts are written out separately and meet only because their lengths add up to the
 * same beats. The accompaniment reaches its last chord at beat 8 in the first piece and at beat 5
 * in the second, while the trumpet melody arrives on its top note one beat later. Changing a
 * length before those points shifts the rest of that part against the others.
 */
#include "Arranger.h"
#include "Pieces.h"

namespace soundpack {

MidiSong composeNormalVictory()
{
    MidiSong song("Tamaroku normal victory");
    song.setTempo(0.0, 160.0);  // three bars: 4.5 s

    MidiTrack& first = song.addTrack("Trumpet 1", 0, gm::kTrumpet);
    mixSettings(first, 127, -14, 45);
    // The first two lines fill 4 beats each, so the third starts on beat 8. Its two short notes
    // delay the long C6 to beat 9, above a chord that is already sounding.
    first.phrase(0.0,
                 "C5:0.5 E5 G5 C6 r G5 C6:1 "
                 "A5:0.5 B5 C6 D6 E6:1 D6:0.5 E6 "
                 "G5:0.5 B5 C6:2.8",
                 100, 0.85);

    MidiTrack& second = song.addTrack("Trumpet 2", 1, gm::kTrumpet);
    mixSettings(second, 120, 14, 45);
    // Follows the first trumpet's rhythm note for note at a lower pitch; a change of length in one
    // has to be made in the other.
    second.phrase(0.0,
                  "E4:0.5 G4 C5 E5 r E5 G5:1 "
                  "F5:0.5 G5 A5 B5 C6:1 B5:0.5 C6 "
                  "E5:0.5 F5 E5:2.8",
                  90, 0.85);

    MidiTrack& glock = song.addTrack("Glockenspiel", 2, gm::kGlockenspiel);
    mixSettings(glock, 76, 0, 55);
    glock.setTranspose(12);
    glock.phrase(0.0, "C5:0.5 E5 G5 C6 r G5 C6:1 A5:0.5 B5 C6 D6 E6:1 D6:0.5 E6 G5:0.5 B5 C6:2", 66, 0.6);

    // The second bar lands on C over G and resolves through G before the last chord.
    const char* hits = "r:3 E4+G4+C5:1 F4+A4+C5:2 E4+G4+C5:1 D4+G4+B4:1 E4+G4+C5:3.8";
    MidiTrack& brass = song.addTrack("Brass", 3, gm::kBrass);
    mixSettings(brass, 120, -30, 45);
    brass.phrase(0.0, hits, 100, 0.9);
    MidiTrack& synthBrass = song.addTrack("Synth brass", 6, gm::kSynthBrass);
    mixSettings(synthBrass, 96, 30, 45);
    synthBrass.phrase(0.0, hits, 92, 0.9);

    MidiTrack& low = song.addTrack("Trombone", 4, gm::kTrombone);
    mixSettings(low, 118, 0, 40);
    low.phrase(0.0, "C3:1 G2 C3 E3 F3:1 r G3 r C3:3.8", 92, 0.85);

    MidiTrack& timpani = song.addTrack("Timpani", 5, gm::kTimpani);
    mixSettings(timpani, 96, 0, 50);
    timpani.phrase(0.0, "C3:1 r G2 r F2 r", 96, 0.9);
    // The written phrase ends in a rest at beat 6, where this roll takes over. Eight strokes rise
    // from velocity 64 to 106 and lead into the C on beat 8.
    for (int i = 0; i < 8; ++i) timpani.note(6.0 + i * 0.25, 0.25, 43, 64 + i * 6);
    timpani.note(8.0, 3.0, 48, 118);

    MidiTrack& drums = song.addTrack("Drums", MidiTrack::kDrumChannel, 0);
    mixSettings(drums, 96, 0, 35);
    // 32 steps of 0.25 beat fill exactly the eight beats before the final chord.
    drums.pattern(0.0,
                  "x.x.x.x.x.x.xxxx"
                  "x...x...xxxxXXXX",
                  0.25, drum::kSnare, 70);
    drums.note(0.0, 0.5, drum::kKick, 100);
    drums.note(8.0, 0.5, drum::kKick, 118);
    drums.note(8.0, 3.0, drum::kCrash, 118);

    song.setLengthBeats(12.0);
    return song;
}

MidiSong composeStrongVictory()
{
    MidiSong song("Tamaroku strong victory");
    song.setTempo(0.0, 120.0);  // eleven beats: 5.5 s
    song.setVolumeTrimDb(-2.5);

    // A harp sweep up the scale over a string swell opens the curtain.
    MidiTrack& harp = song.addTrack("Harp", 0, gm::kHarp);
    mixSettings(harp, 100, -20, 60);
    // Sixteen notes of 0.125 beat reach beat 2, where the trumpet and the other melodic parts come
    // in.
    harp.phrase(0.0, "Bb3:0.125 C4 D4 Eb4 F4 G4 A4 Bb4 C5 D5 Eb5 F5 G5 A5 Bb5 C6", 84, 3.0);
    harp.phrase(5.0, "Bb3:0.125 D4 F4 Bb4 D5 F5 Bb5", 80, 6.0);

    MidiTrack& swell = song.addTrack("Tremolo strings", 1, gm::kTremoloStrings);
    mixSettings(swell, 96, 20, 60);
    // Nine points, both ends included, raise the expression from 40 to 120 by beat 2, within the
    // MIDI limit of 127.
    for (int i = 0; i <= 8; ++i) swell.controller(i * 0.25, cc::kExpression, 40 + i * 10);
    swell.chord(0.0, 2.0, {65, 70, 74}, 90);

    MidiTrack& strings = song.addTrack("Strings", 2, gm::kStrings);
    mixSettings(strings, 90, 24, 60);
    // Two beats, one beat, then the last chord on beat 5, which is also where the brass and tuba
    // arrive.
    strings.phrase(2.0, "D4+F4+Bb4:2 Eb4+A4+C5:1 D4+F4+Bb4+D5:4", 84, 0.98);

    const char* tune = "F4:0.75 Bb4:0.25 D5:1 C5:0.5 Eb5 D5:0.75 F5:0.25 Bb5:3.8";
    MidiTrack& trumpet = song.addTrack("Trumpet", 3, gm::kTrumpet);
    mixSettings(trumpet, 108, -8, 45);
    trumpet.phrase(2.0, tune, 100, 0.92);

    MidiTrack& horns = song.addTrack("Horns", 4, gm::kHorn);
    mixSettings(horns, 104, 8, 50);
    horns.phrase(2.0, "D4:0.75 F4:0.25 Bb4:1 A4:0.5 C5 Bb4:0.75 D5:0.25 F5:3.8", 96, 0.95);

    MidiTrack& brass = song.addTrack("Brass", 5, gm::kBrass);
    mixSettings(brass, 92, 0, 45);
    brass.phrase(2.0, "F3+Bb3+D4:0.75 F3+Bb3+D4:0.25 F3+Bb3+D4:1 Eb3+A3+C4:1 F3+Bb3+D4:3.8", 88, 0.9);

    MidiTrack& tuba = song.addTrack("Tuba", 6, gm::kTuba);
    mixSettings(tuba, 100, 0, 40);
    tuba.phrase(2.0, "Bb1:1 D2 F2:1 Bb1:3.8", 96, 0.9);

    MidiTrack& timpani = song.addTrack("Timpani", 7, gm::kTimpani);
    mixSettings(timpani, 96, 0, 55);
    timpani.phrase(2.0, "Bb2:1 r F2", 100, 0.9);
    // Starts with the last chord and dies away, from velocity 100 down to 44, so it lets the chord
    // ring instead of building up to it.
    for (int i = 0; i < 8; ++i) timpani.note(5.0 + i * 0.25, 0.25, 46, 100 - i * 8);

    MidiTrack& drums = song.addTrack("Drums", MidiTrack::kDrumChannel, 0);
    mixSettings(drums, 90, 0, 45);
    // The cymbal grows from velocity 40 to 96 alongside the string swell and gives way to the
    // crash on beat 2.
    for (int i = 0; i < 8; ++i) drums.note(i * 0.25, 0.25, drum::kRide, 40 + i * 8);
    drums.note(2.0, 2.0, drum::kCrash, 100);
    drums.note(5.0, 3.0, drum::kCrash2, 112);
    drums.note(5.0, 0.5, drum::kKick, 110);
    drums.note(5.0, 3.0, drum::kTriangle, 80);

    song.setLengthBeats(11.0);
    return song;
}

}  // namespace soundpack
