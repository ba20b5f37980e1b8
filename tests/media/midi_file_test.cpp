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

// The plain track that the header tests damage: 1000 ticks with one program change, so that
// whatever is refused is refused for the byte the test altered.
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
    // The fixture's division is 500 ticks a quarter note and the default tempo is half a second a
    // quarter, so a tick lasts a millisecond. The times in the tests below count on this wherever
    // no tempo is set.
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
    // The set joins the choices of both tracks and all channels. 0x08 is missing from it because
    // it was the value of a bank select, and 127 is there although its change was written without
    // a status byte.
    EXPECT_EQ(info->programs, std::bitset<128>().set(73).set(25).set(127).set(0));
    // A file that never changes program names none, not program 0, although its notes do sound.
    EXPECT_TRUE(inspect(midiFile({MidiTrack().noteOn(0, 0, 60).noteOff(10, 0, 60).end()}))->programs.none());
}

TEST(MidiParsing, TempoChangesInAnyTrackShapeTheSeconds)
{
    MidiTrack conductor;
    conductor.tempo(500, 250000).end();  // twice as fast from tick 500 on
    MidiTrack notes;
    // The end-of-track event's own delta time counts towards the length: 1500 + 500 gives tick
    // 2000.
    notes.noteOn(0, 0, 60).noteOff(1500, 0, 60).end(500);
    const auto info = inspect(midiFile({conductor, notes}, 1));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->endTick, 2000);
    // The tempo stands in the other track, so it has to be merged by tick: 500 ticks of 1 ms, then
    // 1500 of 0.5 ms, make 1.25 seconds.
    EXPECT_NEAR(info->seconds, 0.5 + 1500 * 0.0005, 1e-9);
    EXPECT_EQ(info->tracks, 2);
}

TEST(MidiParsing, ToleratesWhatFluidSynthReadsCorrectly)
{
    MidiTrack running;  // running status, a missing end-of-track event, a text meta event
    // The three raw bytes are a delta time of 16 and a second note that takes its status 0x90 from
    // the note before.
    running.noteOn(0, 0, 60).raw({0x10, 62, 90}).event(100, {0xFF, 0x01, 0x02, 'h', 'i'}).noteOff(100, 0, 60);
    EXPECT_TRUE(inspect(midiFile({running}, 0)));

    Bytes withJunkChunk = midiFile({noteTrack()}, 0);
    const Bytes junk = {'X', 'F', 'I', 'R', 0, 0, 0, 2, 1, 2};
    // Byte 14 is where the header ends, so the unknown chunk stands before the track. The header
    // still declares one track, which shows that a chunk of another kind is skipped by its length
    // and not counted.
    withJunkChunk.insert(withJunkChunk.begin() + 14, junk.begin(), junk.end());
    EXPECT_TRUE(inspect(withJunkChunk));

    MidiTrack afterEnd = noteTrack();
    afterEnd.raw({0x00, 0x00});  // bytes after end-of-track inside the chunk are skipped
    EXPECT_TRUE(inspect(midiFile({afterEnd}, 0)));
}

// The division takes bytes 12 and 13 of the header. With the top bit of the high byte set they
// mean SMPTE time: a negated frame rate, then the ticks in each frame.
Bytes withDivision(Bytes bytes, unsigned char high, unsigned char low)
{
    bytes.at(12) = high;
    bytes.at(13) = low;
    return bytes;
}

// A tick lasts 1 / (frames a second x ticks a frame), whatever tempo the file sets.
TEST(MidiParsing, SmpteTimeCountsFramesAndIgnoresTheTempo)
{
    struct Case {
        unsigned char fps;  // the negated frame rate
        unsigned char ticksPerFrame;
        double ticksPerSecond;
    };
    // 0xE8 is -24, and 24 x 50 gives 1200 ticks a second. 0xE3 is -29, which stands for 30000 /
    // 1001 frames a second and not for a whole 29. The case of 255 shows that the low byte is read
    // without a sign.
    for (const Case& c : {Case{0xE8, 50, 1200.0}, Case{0xE7, 40, 1000.0}, Case{0xE3, 30, 30 * 30000.0 / 1001},
                          Case{0xE2, 80, 2400.0}, Case{0xE2, 255, 7650.0}}) {
        SCOPED_TRACE(static_cast<int>(c.fps));
        EXPECT_DOUBLE_EQ(smpteTicksPerSecond((c.fps << 8) | c.ticksPerFrame), c.ticksPerSecond);
        MidiTrack track;
        // Two tempos a factor of eight apart: if either were obeyed, the seconds would miss 3000 /
        // ticksPerSecond by far more than the tolerance.
        track.tempo(0, 250000).noteOn(0, 0, 60).tempo(1000, 2000000).noteOff(2000, 0, 60).end();
        const auto info = inspect(withDivision(midiFile({track}, 0), c.fps, c.ticksPerFrame));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->endTick, 3000);
        EXPECT_NEAR(info->seconds, 3000 / c.ticksPerSecond, 1e-9);
    }
    // A division with its top bit clear counts ticks a quarter note, and the answer 0 tells the
    // caller that no fixed rate exists.
    EXPECT_EQ(smpteTicksPerSecond(500), 0.0);  // metrical time
}

// Format 2 holds patterns: each follows the one before, from the default tempo unless it sets its own.
TEST(MidiParsing, FormatTwoPatternsFollowOneAnother)
{
    MidiTrack fast;
    fast.tempo(0, 250000).noteOn(0, 0, 60).noteOff(1000, 0, 60).end(200);  // 1200 ticks, 0.6 s
    MidiTrack plain;
    plain.noteOn(0, 0, 62).noteOff(500, 0, 62).end();  // 500 ticks, 0.5 s at the default tempo
    MidiTrack slow;
    slow.tempo(0, 1000000).noteOn(0, 0, 64).noteOff(500, 0, 64).end();  // 1.0 s

    const auto patterns = inspect(midiFile({fast, plain, slow}, 2));
    ASSERT_TRUE(patterns);
    // The patterns' ticks add up, 1200 + 500 + 500, where the same tracks in format 1 below end
    // with the longest of them.
    EXPECT_EQ(patterns->endTick, 2200);
    EXPECT_NEAR(patterns->seconds, 0.6 + 0.5 + 1.0, 1e-9);
    EXPECT_EQ(patterns->tracks, 3);
    const auto together = inspect(midiFile({fast, plain, slow}, 1));  // the same tracks played together
    ASSERT_TRUE(together);
    EXPECT_EQ(together->endTick, 1200);
    EXPECT_NEAR(together->seconds, 2.4, 1e-9);  // of the tempos at tick 0 the slow one holds: it comes last
    // 25 frames of 40 ticks make 1000 ticks a second, so the 2200 ticks of the three patterns last
    // 2.2 seconds and their three tempos no longer matter.
    const auto smpte = inspect(withDivision(midiFile({fast, plain, slow}, 2), 0xE7, 40));
    ASSERT_TRUE(smpte);
    EXPECT_NEAR(smpte->seconds, 2.2, 1e-9);
}

// What a sink is handed: an event a line, system exclusive with its bytes, a reset, a meta by its type.
class Recorder final : public MidiEventSink {
public:
    // Each event becomes text at once, so no recorded line depends on the event's data pointer
    // after the call. Lines have the form "15: 90 3c 64": the tick in decimal, then bytes as two
    // lower-case hex digits.
    bool event(const MidiEvent& e) override
    {
        std::string line = std::to_string(e.tick) + ":";
        const auto hex = [&](int byte) {
            static const char digits[] = "0123456789abcdef";
            line += ' ';
            line += digits[(byte >> 4) & 0xF];
            line += digits[byte & 0xF];
        };
        // A reset comes with the same status 0xFF as a meta event and is told apart by its meta
        // value alone, so this test has to stand before the general one.
        if (e.status == 0xFF && e.meta == MidiEvent::kSystemReset) {
            line += " reset";
        } else if (e.status == 0xFF) {
            line += " meta";
            hex(e.meta);
        } else if (e.status == 0xF0) {
            // The data of a system exclusive event starts after the F0, so the F0 is put back
            // here. A closing F7 is part of the data and shows up only if the message had one.
            hex(0xF0);
            for (std::uint32_t i = 0; i < e.length; ++i) hex(e.data[i]);
        } else {
            hex(e.status);
            hex(e.data1);
            // Program change and channel pressure carry one data byte. Printing the second would
            // put a value in the line that the message does not have.
            const int kind = e.status & 0xF0;
            if (kind != 0xC0 && kind != 0xD0) hex(e.data2);
        }
        lines.push_back(line);
        return true;
    }
    // Written in the same list as the events, so a test also sees that the end comes after them.
    void trackEnd(int, std::int64_t tick) override { lines.push_back(std::to_string(tick) + ": end"); }

    std::vector<std::string> lines;
};

// A refused file fails the expectation but still returns the lines recorded up to that point,
// which then show how far the reading came.
std::vector<std::string> record(const MidiTrack& track)
{
    const Bytes bytes = midiFile({track}, 0);
    Recorder recorder;
    int division = 0;
    EXPECT_TRUE(readMidiEvents(bytes.data(), bytes.size(), recorder, division));
    return recorder.lines;
}

// A divided message goes whole at its last packet; an escape's bytes are read as a MIDI cable carries
// them: channel and system exclusive messages sent, a system reset kept, clock and other system
// messages (for a sequencer, not a synthesizer) and stray data skipped.
TEST(MidiParsing, SysexPacketsAndEscapesGoAsTheMessagesTheyHold)
{
    // The write function adds just the events under test and sent lists the lines they must give.
    // The loop below adds the end of track and strips its two lines again, so no case spells them
    // out.
    struct Case {
        std::string what;
        std::function<void(MidiTrack&)> write;
        std::vector<std::string> sent;
    };
    using L = std::vector<std::string>;
    const std::vector<Case> cases = {
        {"F0 packet closed by an F7 packet",
         [](MidiTrack& t) { t.event(0, {0xF0, 3, 0x7E, 0x7F, 0x09}).event(30, {0xF7, 2, 0x01, 0xF7}); },
         L{"30: f0 7e 7f 09 01 f7"}},
        {"three packets",
         [](MidiTrack& t) {
             // The packets stand at ticks 0, 10 and 20, and the joined message carries the tick of
             // the third, not of the first.
             t.event(0, {0xF0, 1, 0x7E}).event(10, {0xF7, 2, 0x7F, 0x09}).event(10, {0xF7, 2, 0x01, 0xF7});
         },
         L{"20: f0 7e 7f 09 01 f7"}},
        {"a lone F0 packet goes as it stands",
         [](MidiTrack& t) { t.event(5, {0xF0, 3, 0x7E, 0x7F, 0x09}).noteOn(10, 0, 60); },
         L{"5: f0 7e 7f 09", "15: 90 3c 64"}},
        {"a note cuts a divided message short",
         [](MidiTrack& t) {
             // The note at tick 10 ends the open message, which goes out with the tick of its last
             // packet, 5. The F7 packet after the note therefore continues nothing and is read as
             // an escape, where 01 and F7 are stray bytes and send nothing.
             t.event(0, {0xF0, 2, 0x7E, 0x7F})
                 .event(5, {0xF7, 1, 0x09})
                 .noteOn(5, 0, 60)
                 .event(0, {0xF7, 2, 0x01, 0xF7});
         },
         L{"5: f0 7e 7f 09", "10: 90 3c 64"}},
        {"a meta event between packets",
         [](MidiTrack& t) {
             // A meta event does not close the message as a note does: it passes through at tick 1
             // while the message waits for its last packet at tick 2.
             t.event(0, {0xF0, 2, 0x7E, 0x7F}).event(1, {0xFF, 0x01, 0}).event(1, {0xF7, 3, 0x09, 0x01, 0xF7});
         },
         L{"1: meta 01", "2: f0 7e 7f 09 01 f7"}},
        {"the track's end", [](MidiTrack& t) { t.event(0, {0xF0, 1, 0x7E}).event(4, {0xF7, 1, 0x7F}); },
         L{"4: f0 7e 7f"}},
        {"bytes after the closing F7 are an escape",
         [](MidiTrack& t) { t.event(0, {0xF0, 1, 0x7E}).event(2, {0xF7, 6, 0x7F, 0x09, 0x01, 0xF7, 0xC0, 0x05}); },
         L{"2: f0 7e 7f 09 01 f7", "2: c0 05"}},
        {"channel messages with running status",
         [](MidiTrack& t) { t.event(7, {0xF7, 5, 0x90, 0x3C, 0x40, 0x3E, 0x41}); }, L{"7: 90 3c 40", "7: 90 3e 41"}},
        {"a system exclusive message", [](MidiTrack& t) { t.event(0, {0xF7, 6, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}); },
         L{"0: f0 7e 7f 09 01 f7"}},
        {"one left open goes on in the next packet",
         [](MidiTrack& t) { t.event(0, {0xF7, 2, 0xF0, 0x7E}).event(3, {0xF7, 4, 0x7F, 0x09, 0x01, 0xF7}); },
         L{"3: f0 7e 7f 09 01 f7"}},
        {"clock bytes inside a message, song select, a reset",
         [](MidiTrack& t) { t.event(0, {0xF7, 9, 0xF8, 0xFA, 0x90, 0x3C, 0xF8, 0x40, 0xF3, 0x01, 0xFF}); },
         L{"0: 90 3c 40", "0: reset"}},
        {"stray data and a message cut short",
         [](MidiTrack& t) { t.event(0, {0xF7, 5, 0x3C, 0x40, 0xF7, 0xE0, 0x00}); }, L{}},
        {"an empty escape", [](MidiTrack& t) { t.event(0, {0xF7, 0}); }, L{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiTrack track;
        c.write(track);
        std::vector<std::string> lines = record(track.end());
        // An assertion rather than an expectation, as the back and pop_back calls that follow need
        // both lines to exist.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_TRUE(lines.back().ends_with(": end"));
        lines.pop_back();
        EXPECT_TRUE(lines.back().ends_with(": meta 2f"));  // a message left open goes before the end
        lines.pop_back();
        // The whole list is compared, so a message sent twice or one that should have been skipped
        // fails the case too.
        EXPECT_EQ(lines, c.sent);
    }
}

// The bytes are made by a function and not held, so a file is built when its test runs and not
// while the suite is being registered.
struct Malformation {
    std::string what;
    std::function<Bytes()> make;
};

class RefusedFiles : public ::testing::TestWithParam<Malformation> {};

TEST_P(RefusedFiles, AreRefused) { EXPECT_FALSE(inspect(GetParam().make())) << GetParam().what; }

// at() throws when the offset is past the end, so a case cannot go by without having changed a
// byte.
Bytes withByte(Bytes bytes, std::size_t at, unsigned char value)
{
    bytes.at(at) = value;
    return bytes;
}

Bytes oneTrack(const MidiTrack& track) { return midiFile({track}, 0); }

// Most cases break one thing in a file that is otherwise accepted, so a refusal points at that one
// rule. Offsets count from the start of the file: 7 ends the header length, 11 the track count, 12
// and 13 are the division and 14 begins the first track's id.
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
        Malformation{"format 3", [] { return midiFile({noteTrack()}, 3); }},
        Malformation{"no tracks declared", [] { return withByte(midiFile({noteTrack()}, 0), 11, 0); }},
        Malformation{"more tracks declared than present", [] { return withByte(midiFile({noteTrack()}, 1), 11, 2); }},
        Malformation{"129 tracks", [] { return midiFile(std::vector<MidiTrack>(129, noteTrack()), 1); }},
        Malformation{"SMPTE time at 23 frames a second", [] { return withByte(midiFile({noteTrack()}, 0), 12, 0xE9); }},
        Malformation{"SMPTE time with no ticks a frame",
                     [] { return withByte(withByte(midiFile({noteTrack()}, 0), 12, 0xE7), 13, 0); }},
        Malformation{"division 0", [] { return withByte(withByte(midiFile({noteTrack()}, 0), 12, 0), 13, 0); }},
        Malformation{"track longer than the file",
                     [] {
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
                         // The note leaves status 0x90 behind and the meta event cancels it.
                         // Without the meta event, the bytes 61 and 90 would be a valid second
                         // note.
                         MidiTrack t;
                         t.noteOn(0, 0, 60).event(0, {0xFF, 0x01, 0x00}).raw({0x00, 61, 90}).end();
                         return oneTrack(t);
                     }},
        Malformation{"five-byte delta time",
                     [] {
                         // Each 0x81 has its top bit set and so asks for another byte, which makes
                         // 01 the fifth. A delta time may take four at most.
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
                         // No end of track is added, since its bytes would follow the 60 and the
                         // chunk would no longer stop in the middle of the note.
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
                         MidiTrack t;
                         t.event(0, {0xFF, 0x51, 0x02, 0x07, 0xA1}).end();
                         return oneTrack(t);
                     }},
        Malformation{"end of track with a length",
                     [] {
                         // The event is itself an end of track, so no second one is added. Its
                         // length must be 0 and is 1 here.
                         MidiTrack t;
                         t.event(0, {0xFF, 0x2F, 0x01, 0x00});
                         return oneTrack(t);
                     }},
        Malformation{"escape longer than its track",
                     [] {
                         MidiTrack t;
                         t.event(0, {0xF7, 0x05, 0x90, 0x3C});
                         return oneTrack(t);
                     }},
        Malformation{"running status after an escape",
                     [] {
                         MidiTrack t;
                         t.noteOn(0, 0, 60).event(0, {0xF7, 0x01, 0xF8}).raw({0x00, 61, 90}).end();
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
                         MidiTrack t;
                         // 0x0FFFFFFF is the largest delta time four bytes can hold. Four of them
                         // reach 1073741820, still below 2^30 = 1073741824, so it takes the fifth
                         // to pass the limit.
                         for (int i = 0; i < 5; ++i) t.event(0x0FFFFFFF, {0xFF, 0x01, 0x00});
                         t.end();
                         return oneTrack(t);
                     }},
        Malformation{"longer than an hour",
                     [] {
                         MidiTrack t;
                         // 16777215 ticks are far below 2^30, so the time limit alone is tested:
                         // at 500 ticks a quarter and 16.8 seconds a quarter the file lasts about
                         // 156 hours.
                         t.tempo(0, 0xFFFFFF).end(0x0FFFFFF);
                         return oneTrack(t);
                     }}),
    [](const ::testing::TestParamInfo<Malformation>& info) {
        std::string name;
        // GoogleTest takes letters, digits and underscores in a parameter's name and needs each
        // name to be unique, so two cases must differ in more than punctuation. The cast is there
        // because isalnum is undefined for a negative char.
        for (const char c : info.param.what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Pairs of demands stand on either side of a limit, so playable says which side a file is on. A
// limit that moves makes one of its pair fail.
struct Demand {
    std::string what;
    std::function<Bytes()> make;
    bool playable;
};

// `count` escape packets at tick 0, each of the messages `message` holds.
Bytes escapes(std::size_t count, std::initializer_list<unsigned char> message)
{
    MidiTrack track;
    // The delta time of 0 keeps each packet at tick 0, so count times the messages in a packet is
    // the load on that one moment.
    for (std::size_t i = 0; i < count; ++i) track.event(0, message);
    return oneTrack(track.end(200));
}

// Two tracks of 511 note pairs at their tick 0, the first lasting `ticks`.
Bytes twoBursts(int format, std::uint32_t ticks)
{
    MidiTrack first;
    // 1022 events pass the limit of 1024 at once, but two such bursts make 2044. Whether the file
    // plays therefore depends on how far apart the format puts them.
    for (int i = 0; i < 511; ++i) first.noteOn(0, 0, 60).noteOff(0, 0, 60);
    first.end(ticks);
    MidiTrack second;
    for (int i = 0; i < 511; ++i) second.noteOn(0, 1, 60).noteOff(0, 1, 60);
    return midiFile({first, second.end(1)}, format);
}

// Notes `spacing` ticks apart, `pairs` of them, after an optional tempo set in a conductor track.
Bytes spacedNotes(std::size_t pairs, std::uint32_t spacing, int tempo = 0)
{
    MidiTrack conductor;
    if (tempo != 0) conductor.tempo(0, tempo);
    conductor.end();
    MidiTrack notes;
    // Both events of a pair fall on the same tick, so the load in any stretch of time is two
    // events for each spacing it holds.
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

// The limits at once hold for a window of 0.1 seconds: 1024 events, of which 64 may be system
// exclusive. Resets 2 ms apart put 50 in a window and pass, 1 ms apart 100 and fail. 2000 notes
// over a second put about 200 in it, but at twenty times the tempo they all fall within 50 ms. The
// total of 500000 counts the two end-of-track events as well: 249999 x 2 + 2.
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
        Demand{"500002 events in all", [] { return spacedNotes(250000, 1); }, false},
        // An escape counts as the messages it holds, a system reset in it as a system exclusive one.
        Demand{"1024 notes in escapes at tick 0", [] { return escapes(512, {0xF7, 5, 0x90, 60, 90, 60, 0}); }, true},
        Demand{"1026 notes in escapes at tick 0", [] { return escapes(513, {0xF7, 5, 0x90, 60, 90, 60, 0}); }, false},
        Demand{"64 escaped resets at once", [] { return escapes(64, {0xF7, 1, 0xFF}); }, true},
        Demand{"65 escaped resets at once", [] { return escapes(65, {0xF7, 1, 0xFF}); }, false},
        Demand{"1000 clock bytes escaped at tick 0", [] { return escapes(1000, {0xF7, 2, 0xF8, 0xF8}); }, true},
        // Patterns one after another are held to the window as they play, not laid over each other.
        Demand{"two bursts of 1022 played together", [] { return twoBursts(1, 500); }, false},
        Demand{"two bursts of 1022 in patterns 0.1 s apart", [] { return twoBursts(2, 100); }, true},
        Demand{"two bursts of 1022 in patterns 0.099 s apart", [] { return twoBursts(2, 99); }, false}),
    [](const ::testing::TestParamInfo<Demand>& info) {
        std::string name;
        for (const char c : info.param.what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
}  // namespace media
