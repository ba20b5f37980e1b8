// Every kind of Standard MIDI File plays through the engine: patterns of format 2 one after another,
// SMPTE time, system exclusive messages divided into packets and escape packets each sound sample for
// sample as a plain file of format 0 that sends the same messages at the same moments, and the notes
// sound when the file says.

#include "EngineHarness.h"
#include "fixtures/Goertzel.h"
#include "fixtures/MidiFixture.h"
#include "media/midi/MidiFile.h"
#include "media/midi/MidiSequence.h"
#include "media/midi/MidiVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace media::testing {
namespace {

using fixtures::MidiTrack;
using fixtures::midiFile;
using Bytes = std::vector<unsigned char>;

constexpr int kFlute = 73;
constexpr int kOrgan = 19;
constexpr double kA4 = 440.0;    // key 69
constexpr double kE5 = 659.255;  // key 76
constexpr double kPresent = 0.02;
constexpr double kAbsent = 0.003;

Bytes withDivision(Bytes bytes, unsigned char high, unsigned char low)
{
    bytes.at(12) = high;
    bytes.at(13) = low;
    return bytes;
}

// The plain song every kind is held against, at a tick a millisecond: A4 from 100 to 500 ms, E5 from
// 600 to 900 ms, on `program` (none: the synthesizer's first), after what `before` writes by 50 ms.
Bytes plainSong(int program = kFlute, const std::function<void(MidiTrack&)>& before = {})
{
    MidiTrack t;
    if (program >= 0) t.program(0, 0, program);
    if (before) before(t);
    t.noteOn(before ? 50 : 100, 0, 69).noteOff(400, 0, 69).noteOn(100, 0, 76).noteOff(300, 0, 76).end(100);
    return midiFile({t}, 0);
}

// The plain song's notes in a time division of `tenth` ticks a tenth of a second.
MidiTrack scaledNotes(std::uint32_t tenth)
{
    MidiTrack t;
    t.program(0, 0, kFlute).noteOn(tenth, 0, 69).noteOff(4 * tenth, 0, 69);
    t.noteOn(tenth, 0, 76).noteOff(3 * tenth, 0, 76).end(tenth);
    return t;
}

struct Kind {
    std::string name;
    Bytes plain;
    Bytes file;
    Bytes unlike;  // what the file would sound like had the engine dropped what the row is about
};

std::vector<Kind> kinds()
{
    std::vector<Kind> all;
    {
        MidiTrack first;
        first.program(0, 0, kFlute).noteOn(100, 0, 69).noteOff(400, 0, 69).end(100);
        MidiTrack second;
        second.noteOn(0, 0, 76).noteOff(300, 0, 76).end(100);
        all.push_back({"format 2: the second pattern after the first", plainSong(), midiFile({first, second}, 2),
                       midiFile({first, second}, 1)});
    }
    {
        // Twice as fast in the first pattern; the second is back at the default tempo.
        MidiTrack first;
        first.tempo(0, 250000).program(0, 0, kFlute).noteOn(200, 0, 69).noteOff(800, 0, 69).end(200);
        MidiTrack second;
        second.noteOn(0, 0, 76).noteOff(300, 0, 76).end(100);
        MidiTrack plain;
        plain.tempo(0, 250000).program(0, 0, kFlute).noteOn(200, 0, 69).noteOff(800, 0, 69);
        plain.tempo(200, 500000).noteOn(0, 0, 76).noteOff(300, 0, 76).end(100);
        MidiTrack inherited;  // the second pattern at the first's tempo
        inherited.tempo(0, 250000).program(0, 0, kFlute).noteOn(200, 0, 69).noteOff(800, 0, 69);
        inherited.noteOn(200, 0, 76).noteOff(300, 0, 76).end(100);
        all.push_back({"format 2: each pattern from the default tempo", midiFile({plain}, 0),
                       midiFile({first, second}, 2), midiFile({inherited}, 0)});
    }
    {
        MidiTrack t = scaledNotes(100);
        MidiTrack withTempo;  // a tempo event, which SMPTE time does not heed
        withTempo.tempo(0, 250000);
        all.push_back({"SMPTE 25 frames of 40 ticks, a tempo ignored", plainSong(),
                       withDivision(midiFile({withTempo, t}, 1), 0xE7, 40), midiFile({withTempo, t}, 1)});
    }
    all.push_back(
        {"SMPTE 30 frames of 80 ticks", plainSong(), withDivision(midiFile({scaledNotes(240)}, 0), 0xE2, 80), {}});
    all.push_back(
        {"SMPTE 24 frames of 125 ticks", plainSong(), withDivision(midiFile({scaledNotes(300)}, 0), 0xE8, 125), {}});
    {
        MidiTrack t;
        t.event(0, {0xF7, 0x02, 0xC0, kFlute}).event(100, {0xF7, 0x03, 0x90, 69, 100});
        t.event(400, {0xF7, 0x03, 0x80, 69, 0}).event(100, {0xF7, 0x06, 0x90, 76, 100, 0xF8, 0xF3, 0x01});
        t.event(300, {0xF7, 0x07, 0xFA, 0x80, 0xF8, 76, 0, 0x41, 0xFC}).end(100);
        all.push_back(
            {"escapes: notes among clock and song select bytes", plainSong(), midiFile({t}, 0), plainSong(-1)});
    }
    {
        const auto divided = [](MidiTrack& t) {
            t.event(20, {0xF0, 0x03, 0x7E, 0x7F, 0x09}).event(10, {0xF7, 0x01, 0x01}).event(20, {0xF7, 0x01, 0xF7});
        };
        const auto whole = [](MidiTrack& t) { t.event(50, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}); };
        // The General MIDI reset takes the organ away: the notes sound on the first program.
        all.push_back(
            {"a reset in three packets", plainSong(kOrgan, whole), plainSong(kOrgan, divided), plainSong(kOrgan)});
    }
    {
        const auto escaped = [](MidiTrack& t) { t.event(50, {0xF7, 0x06, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}); };
        const auto whole = [](MidiTrack& t) { t.event(50, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}); };
        all.push_back(
            {"a reset in an escape", plainSong(kOrgan, whole), plainSong(kOrgan, escaped), plainSong(kOrgan)});
    }
    {
        const auto reset = [](MidiTrack& t) { t.event(50, {0xF7, 0x01, 0xFF}); };
        const auto whole = [](MidiTrack& t) { t.event(50, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}); };
        // A system reset does here what a General MIDI reset does: the first program, the effects cleared.
        all.push_back(
            {"a system reset in an escape", plainSong(kOrgan, whole), plainSong(kOrgan, reset), plainSong(kOrgan)});
    }
    return all;
}

class MidiFormats : public ::testing::Test {
protected:
    // The file played through the engine, from its start until past its end.
    std::vector<float> render(const Bytes& song)
    {
        m_dir.write("song.mid", song);
        auto engine = manualEngine();
        EngineProbe probe(*engine);
        engine->play("song.mid");
        probe.waitIdle();
        std::vector<float> mix = renderSeconds(*engine, 1.2);
        EXPECT_EQ(probe.status("song.mid"), PlaybackStatus::Sounding);
        return mix;
    }

    static double level(const std::vector<float>& mix, double hz, double from, double to)
    {
        return fixtures::toneLevel(mix, hz, kRate, framesOf(from), framesOf(to - from));
    }

    ScratchDir m_dir;
    WorkingDirectory m_cwd{m_dir.path()};
};

TEST_F(MidiFormats, EveryKindSoundsAsThePlainFileSendingTheSame)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(inspectMidi(kind.file.data(), kind.file.size()));
        const std::vector<float> plain = render(kind.plain);
        const std::vector<float> file = render(kind.file);
        ASSERT_EQ(file.size(), plain.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < file.size(); ++i) differing += file[i] != plain[i];
        EXPECT_EQ(differing, 0u);
        // The notes where the file puts them: silence first, A4, then E5 alone.
        EXPECT_LT(fixtures::peakLevel(file, 0, framesOf(0.095)), MidiVoice::kQuietLevel);
        EXPECT_GT(level(file, kA4, 0.15, 0.45), kPresent);
        EXPECT_LT(level(file, kE5, 0.15, 0.45), kAbsent);
        EXPECT_GT(level(file, kE5, 0.65, 0.85), kPresent);
        if (!kind.unlike.empty()) {
            EXPECT_NE(render(kind.unlike), file);
        }
    }
}

// 29.97 frames a second: ticks fall between whole milliseconds. As in metrical time, a tick is due at
// the first millisecond whose nearest tick it is, sent at the first block of the synthesizer (1.33 ms
// at 48 kHz) that reaches that millisecond.
TEST(MidiFormatTiming, DropFrameTimeDuesEachTickAtItsOwnMoment)
{
    MidiTrack t;
    for (int i = 0; i < 40; ++i) t.noteOn(i == 0 ? 0 : 37, 0, 60).noteOff(0, 0, 60);
    const Bytes song = withDivision(midiFile({t.end()}, 0), 0xE3, 30);
    const double ticksPerMilli = 30 * 30.0 / 1001.0;
    const MidiSequence sequence(song.data(), song.size(), kRate);
    ASSERT_TRUE(sequence.valid());
    ASSERT_EQ(sequence.size(), 80u);
    const auto dueAt = [&](double tick) { return tick == 0 ? 0.0 : std::ceil((tick - 0.5) / ticksPerMilli); };
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        SCOPED_TRACE(i);
        const double due = dueAt(37.0 * static_cast<double>(i / 2));
        EXPECT_GE(sequence[i].millis, due);
        EXPECT_LE(sequence[i].millis, due + 2);
    }
    EXPECT_EQ(sequence.endMillis(), dueAt(37.0 * 39));
}

}  // namespace
}  // namespace media::testing
