// The Standard MIDI File check lets through well-formed files with their length in ticks and seconds,
// and refuses every malformation that FluidSynth's reader would misread, loop on or divide by zero over,
// and every file that asks more events of the synthesizer, at once or in all, than the limits allow.

#include "fixtures/MidiFixture.h"
#include "media/midi/MidiFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace media {
namespace {

using fixtures::MidiTrack;
using fixtures::midiFile;
using Bytes = std::vector<unsigned char>;

std::optional<MidiInfo> inspect(const Bytes& bytes) { return inspectMidi(bytes.data(), bytes.size()); }

// The valid base that the byte changes below start from; its events lie at ticks 0 and 1000.
MidiTrack noteTrack()
{
    MidiTrack track;
    track.program(0, 0, 73).noteOn(0, 0, 69).noteOff(1000, 0, 69).end();
    return track;
}

TEST(MidiParsing, WellFormedFileGivesItsLength)
{
    const auto info = inspect(midiFile({noteTrack()}, 0));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->endTick, 1000);
    // The file sets no tempo, so the default of 500,000 microseconds a quarter note holds. At the
    // fixture's 500 ticks a quarter note, a tick is one millisecond.
    EXPECT_NEAR(info->seconds, 1.0, 1e-9);
    EXPECT_EQ(info->tracks, 1);
}

TEST(MidiParsing, NamesEveryProgramItsProgramChangesChoose)
{
    MidiTrack first = noteTrack();  // program 73 on channel 0
    MidiTrack second;
    // 0xC9 runs on for the second change, and a bank select chooses no program of its own.
    second.event(0, {0xB1, 0x00, 0x08}).event(0, {0xC9, 25}).raw({0x00, 0x7F}).program(5, 3, 0).end();
    const auto info = inspect(midiFile({first, second}));
    ASSERT_TRUE(info);
    // The second track adds 25 and 127 on channel 9 and 0 on channel 3. The bank number 8 must not
    // appear.
    EXPECT_EQ(info->programs, std::bitset<128>().set(73).set(25).set(127).set(0));
    // Notes alone leave the set empty, which keeps them apart from a file that chooses program 0
    // explicitly.
    EXPECT_TRUE(inspect(midiFile({MidiTrack().noteOn(0, 0, 60).noteOff(10, 0, 60).end()}))->programs.none());
}

TEST(MidiParsing, TempoChangesInAnyTrackShapeTheSeconds)
{
    MidiTrack conductor;
    conductor.tempo(500, 250000).end();  // twice as fast from tick 500 on
    MidiTrack notes;
    notes.noteOn(0, 0, 60).noteOff(1500, 0, 60).end(500);
    const auto info = inspect(midiFile({conductor, notes}, 1));
    ASSERT_TRUE(info);
    // The length is that of the track ending last, 1500 + 500 ticks, not that of the conductor,
    // which stops at 500.
    EXPECT_EQ(info->endTick, 2000);
    // The first 500 ticks last a millisecond each and the other 1500 half of that: 0.5 + 0.75 =
    // 1.25 seconds. This holds only if the conductor's tempo reaches the notes on the other track.
    EXPECT_NEAR(info->seconds, 0.5 + 1500 * 0.0005, 1e-9);
    EXPECT_EQ(info->tracks, 2);
}

TEST(MidiParsing, ToleratesWhatFluidSynthReadsCorrectly)
{
    MidiTrack running;  // running status, a missing end-of-track event, a text meta event
    running.noteOn(0, 0, 60).raw({0x10, 62, 90}).event(100, {0xFF, 0x01, 0x02, 'h', 'i'}).noteOff(100, 0, 60);
    EXPECT_TRUE(inspect(midiFile({running}, 0)));

    Bytes withJunkChunk = midiFile({noteTrack()}, 0);
    const Bytes junk = {'X', 'F', 'I', 'R', 0, 0, 0, 2, 1, 2};
    // Offset 14 lies between the header and the track chunk. The unknown chunk must be skipped by
    // its own length of 2 and not be taken for the one declared track.
    withJunkChunk.insert(withJunkChunk.begin() + 14, junk.begin(), junk.end());
    EXPECT_TRUE(inspect(withJunkChunk));

    MidiTrack afterEnd = noteTrack();
    afterEnd.raw({0x00, 0x00});  // bytes after end-of-track inside the chunk are skipped
    EXPECT_TRUE(inspect(midiFile({afterEnd}, 0)));
}

// `what` serves as both test name and failure message. `make` is a function, so a file is built
// only when its test runs.
struct Malformation {
    std::string what;
    std::function<Bytes()> make;
};

class RefusedFiles : public ::testing::TestWithParam<Malformation> {};

TEST_P(RefusedFiles, AreRefused) { EXPECT_FALSE(inspect(GetParam().make())) << GetParam().what; }

Bytes withByte(Bytes bytes, std::size_t at, unsigned char value)
{
    bytes.at(at) = value;
    return bytes;
}

Bytes oneTrack(const MidiTrack& track) { return midiFile({track}, 0); }

// The byte changes use fixed places: 7 for the header length, 11 for the track count, 12 and 13
// for the division, 14 for the track chunk's id. The 129 tracks put just 2 * 129 = 258 events at
// tick 0, well within the 1024 accepted further down, so the number of tracks is what refuses
// them.
INSTANTIATE_TEST_SUITE_P(
    Malformations, RefusedFiles,
    ::testing::Values(
        Malformation{"empty", [] { return Bytes{}; }},
        Malformation{"header only",
                     [] {
                         Bytes b = midiFile({noteTrack()}, 0);
                         b.resize(14);
                         return b;
                     }},
        Malformation{"not MThd", [] { return withByte(midiFile({noteTrack()}, 0), 0, 'R'); }},
        Malformation{"header length 7", [] { return withByte(midiFile({noteTrack()}, 0), 7, 7); }},
        Malformation{"format 2", [] { return midiFile({noteTrack()}, 2); }},
        Malformation{"no tracks declared", [] { return withByte(midiFile({noteTrack()}, 0), 11, 0); }},
        Malformation{"more tracks declared than present", [] { return withByte(midiFile({noteTrack()}, 1), 11, 2); }},
        Malformation{"129 tracks", [] { return midiFile(std::vector<MidiTrack>(129, noteTrack()), 1); }},
        Malformation{"SMPTE time", [] { return withByte(midiFile({noteTrack()}, 0), 12, 0xE7); }},
        Malformation{"division 0", [] { return withByte(withByte(midiFile({noteTrack()}, 0), 12, 0), 13, 0); }},
        Malformation{"track longer than the file",
                     [] {
                         // The chunk still declares its full length, now one byte more than the
                         // file holds.
                         Bytes b = midiFile({noteTrack()}, 0);
                         b.pop_back();
                         return b;
                     }},
        Malformation{"non-ASCII chunk id", [] { return withByte(midiFile({noteTrack()}, 0), 14, 0xC0); }},
        Malformation{"data byte with no status",
                     [] {
                         MidiTrack t;
                         t.raw({0x00, 0x40, 0x40}).end();
                         return oneTrack(t);
                     }},
        Malformation{"running status after a meta event",
                     [] {
                         // The last three bytes would be a valid note right after the note-on, as
                         // in the tolerated file above; the empty text event between them cancels
                         // the running status.
                         MidiTrack t;
                         t.noteOn(0, 0, 60).event(0, {0xFF, 0x01, 0x00}).raw({0x00, 61, 90}).end();
                         return oneTrack(t);
                     }},
        Malformation{"five-byte delta time",
                     [] {
                         // Four bytes with the top bit set ask for a fifth, one more than a delta
                         // time may have.
                         MidiTrack t;
                         t.raw({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 90}).end();
                         return oneTrack(t);
                     }},
        Malformation{"data byte above 127",
                     [] {
                         MidiTrack t;
                         t.event(0, {0x90, 0xC0, 90}).end();
                         return oneTrack(t);
                     }},
        Malformation{"note cut by the chunk end",
                     [] {
                         // There is no end() here: its leading zero would be read as the missing
                         // velocity, and the note would no longer be cut by the chunk end.
                         MidiTrack t;
                         t.event(0, {0x90, 60});
                         return oneTrack(t);
                     }},
        Malformation{"meta longer than its track",
                     [] {
                         MidiTrack t;
                         t.event(0, {0xFF, 0x01, 0x20, 'x'});
                         return oneTrack(t);
                     }},
        Malformation{"sysex longer than its track",
                     [] {
                         MidiTrack t;
                         t.event(0, {0xF0, 0x7F, 0x01});
                         return oneTrack(t);
                     }},
        Malformation{"tempo 0",
                     [] {
                         MidiTrack t;
                         t.tempo(0, 0).end();
                         return oneTrack(t);
                     }},
        Malformation{"tempo of two bytes",
                     [] {
                         // These are the first two of the three bytes of a tempo. A reader that
                         // took three regardless would swallow the delta time of the next event.
                         MidiTrack t;
                         t.event(0, {0xFF, 0x51, 0x02, 0x07, 0xA1}).end();
                         return oneTrack(t);
                     }},
        Malformation{"end of track with a length",
                     [] {
                         // This is itself the end-of-track event, which must have length 0, so
                         // end() is not called.
                         MidiTrack t;
                         t.event(0, {0xFF, 0x2F, 0x01, 0x00});
                         return oneTrack(t);
                     }},
        Malformation{"sysex escape F7",
                     [] {
                         MidiTrack t;
                         t.event(0, {0xF7, 0x01, 0xF7}).end();
                         return oneTrack(t);
                     }},
        Malformation{"system message F1",
                     [] {
                         MidiTrack t;
                         t.event(0, {0xF1, 0x00}).end();
                         return oneTrack(t);
                     }},
        Malformation{"ticks past 2^30",
                     [] {
                         // Four of the longest delta times reach 2^30 - 4, just below the limit,
                         // so a fifth is needed to pass it. The empty text events only carry the
                         // time.
                         MidiTrack t;
                         for (int i = 0; i < 5; ++i) t.event(0x0FFFFFFF, {0xFF, 0x01, 0x00});
                         t.end();
                         return oneTrack(t);
                     }},
        Malformation{"longer than an hour",
                     [] {
                         // Here the ticks stay far below 2^30, so only the time can refuse the
                         // file: 16,777,215 ticks at this tempo last about 156 hours.
                         MidiTrack t;
                         t.tempo(0, 0xFFFFFF).end(0x0FFFFFF);
                         return oneTrack(t);
                     }}),
    [](const ::testing::TestParamInfo<Malformation>& info) {
        // GoogleTest allows only letters, digits and underscores here, so "ticks past 2^30"
        // becomes "ticks_past_2_30". Names must stay unique after that. The cast matters because
        // isalnum is undefined for negative values.
        std::string name;
        for (const char c : info.param.what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

struct Demand {
    std::string what;
    std::function<Bytes()> make;
    bool playable;
};

// Notes `spacing` ticks apart, `pairs` of them, after an optional tempo set in a conductor track.
Bytes spacedNotes(std::size_t pairs, std::uint32_t spacing, int tempo = 0)
{
    // A tempo of 0 stands for none set and leaves the default; it is never written, as a file with
    // tempo 0 is refused.
    MidiTrack conductor;
    if (tempo != 0) conductor.tempo(0, tempo);
    conductor.end();
    MidiTrack notes;
    // Each pair falls on a single tick, the note-off having no delta time, so a spacing of 1 puts
    // two events on every tick from 1 on.
    for (std::size_t i = 0; i < pairs; ++i) notes.noteOn(spacing, 0, 60).noteOff(0, 0, 60);
    notes.end();
    return midiFile({conductor, notes}, 1);
}

class Limits : public ::testing::TestWithParam<Demand> {};

TEST_P(Limits, HoldAtTheirBoundaries)
{
    const Demand& demand = GetParam();
    EXPECT_EQ(inspect(demand.make()).has_value(), demand.playable) << demand.what;
}

// Most cases sit on either side of a limit. Events at one tick add up over the tracks: 64 * 16 =
// 1024 passes, 128 * 16 = 2048 does not. A tempo of 25000 packs the same 2000 events into 50
// milliseconds instead of a second, so density counts in time, not ticks. The totals include both
// end-of-track events: 2 * 249999 + 2 = 500000.
INSTANTIATE_TEST_SUITE_P(
    Demands, Limits,
    ::testing::Values(
        Demand{"1024 events at tick 0", [] { return fixtures::tickZeroNotesMidi(512); }, true},
        Demand{"1026 events at tick 0", [] { return fixtures::tickZeroNotesMidi(513); }, false},
        Demand{"a million note pairs at tick 0", [] { return fixtures::tickZeroNotesMidi(1000000); }, false},
        Demand{"64 tracks of 16 events at tick 0", [] { return fixtures::manyTracksMidi(64, 8); }, true},
        Demand{"128 tracks of 16 events at tick 0", [] { return fixtures::manyTracksMidi(128, 8); }, false},
        Demand{"64 resets at once", [] { return fixtures::sysexFloodMidi(64); }, true},
        Demand{"65 resets at once", [] { return fixtures::sysexFloodMidi(65); }, false},
        Demand{"200000 resets a millisecond apart", [] { return fixtures::sysexFloodMidi(200000, 1); }, false},
        Demand{"10000 resets two milliseconds apart", [] { return fixtures::sysexFloodMidi(10000, 2); }, true},
        Demand{"2000 notes a millisecond apart", [] { return spacedNotes(1000, 1); }, true},
        Demand{"the same at twenty times the tempo", [] { return spacedNotes(1000, 1, 25000); }, false},
        Demand{"500000 events in all", [] { return spacedNotes(249999, 1); }, true},
        Demand{"500002 events in all", [] { return spacedNotes(250000, 1); }, false}),
    [](const ::testing::TestParamInfo<Demand>& info) {
        // The numbers in the labels keep neighbouring cases apart, as in "64_resets_at_once" and
        // "65_resets_at_once"; labels differing only in punctuation would clash.
        std::string name;
        for (const char c : info.param.what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
}  // namespace media
