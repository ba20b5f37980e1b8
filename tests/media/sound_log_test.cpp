// The engine says why a sound is silent, one event each, through the log it is given: a file played,
// finished or closed; a file not found, with its folder; a file refused, with the rule it broke; no
// soundfont, or one refused and why; the output opened, lost and made again.

#include "EngineHarness.h"
#include "fixtures/MidiFixture.h"
#include "fixtures/Mp3Fixture.h"
#include "fixtures/SoundfontFixture.h"
#include "media/engine/SoundFile.h"
#include "media/system/SoundLog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace media::testing {
namespace {

using Bytes = std::vector<unsigned char>;
using std::chrono::milliseconds;
// An upper bound, not a delay: a wait ends as soon as its condition holds, so only a failing test
// takes the full ten seconds.
constexpr auto kWait = std::chrono::seconds(10);

// Keeps every event it is given, for the test to wait for and read.
class RecordingLog final : public SoundLog {
public:
    void report(const SoundEvent& event) override
    {
        // Events can arrive on one thread while the test waits or counts on another, so each
        // access to the list takes this lock.
        const std::lock_guard lock(m_mutex);
        m_events.push_back(event);
        m_changed.notify_all();
    }

    // The first event of `kind` about `subject`, waiting for it at most kWait; a Played event with the
    // subject "(none)" when none came.
    SoundEvent waitFor(SoundEventKind kind, const std::string& subject)
    {
        std::unique_lock lock(m_mutex);
        const SoundEvent* found = nullptr;
        // The predicate runs once before any sleeping, so an event reported before the call is
        // found at once. It scans the whole list at each wake, since a notification says only that
        // something was added, not what.
        m_changed.wait_for(lock, kWait, [&] {
            for (const SoundEvent& event : m_events)
                if (event.kind == kind && event.subject == subject) found = &event;
            return found != nullptr;
        });
        return found != nullptr ? *found : SoundEvent{SoundEventKind::Played, "(none)", {}};
    }

    // Counts what has arrived so far and does not wait. A test that expects an event must first
    // wait for it, or for something that comes after it.
    std::size_t count(SoundEventKind kind) const
    {
        const std::lock_guard lock(m_mutex);
        std::size_t n = 0;
        for (const SoundEvent& event : m_events) n += event.kind == kind ? 1 : 0;
        return n;
    }

private:
    // Mutable because count() is const and still has to lock.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Nothing is ever removed, so counts add up over the whole test, across all the engines it
    // makes.
    std::vector<SoundEvent> m_events;
};

// Puts a recording log in place for the length of one test and runs it in a scratch folder.
// Engines are locals of the test bodies, so they are gone before TearDown takes the log away.
class SoundLogTest : public ::testing::Test {
protected:
    void SetUp() override { setSoundLog(m_log); }
    void TearDown() override { setSoundLog(nullptr); }

    std::shared_ptr<RecordingLog> m_log = std::make_shared<RecordingLog>();
    ScratchDir m_dir;
    // Must stay declared after m_dir, whose path it is built from.
    WorkingDirectory m_cwd{m_dir.path()};
};

// The two lengths decide the outcome: half a second of rendering takes the 0.1 s file past its end
// but leaves the 2 s file sounding, so closing that one reports Closed and not Finished. The files
// are played by bare name, while the events carry the full path.
TEST_F(SoundLogTest, SaysAFileWasPlayedAndFinishedOrClosed)
{
    m_dir.write("short.mp3", fixtures::sineMp3(440, 0.1));
    m_dir.write("long.mp3", fixtures::sineMp3(440, 2.0));
    // The soundfont path names no file, which does not matter to a test that plays only MP3 files.
    auto engine = manualEngine(m_dir.file("no-soundfont.sf2"));
    EngineProbe probe(*engine);
    engine->play("short.mp3");
    engine->play("long.mp3");
    probe.waitIdle();
    EXPECT_EQ(describe(m_log->waitFor(SoundEventKind::Played, m_dir.file("short.mp3"))),
              "playing " + m_dir.file("short.mp3"));
    renderSeconds(*engine, 0.5);
    engine->close("long.mp3");
    renderSeconds(*engine, 0.1);
    EXPECT_EQ(describe(m_log->waitFor(SoundEventKind::Finished, m_dir.file("short.mp3"))),
              "finished " + m_dir.file("short.mp3"));
    EXPECT_EQ(describe(m_log->waitFor(SoundEventKind::Closed, m_dir.file("long.mp3"))),
              "closed " + m_dir.file("long.mp3"));
    EXPECT_EQ(m_log->count(SoundEventKind::Finished), 1u) << "the closed file did not finish";

    // What still sounds when the engine stops is closed with it.
    engine->play("long.mp3");
    probe.waitIdle();
    renderSeconds(*engine, 0.1);
    ASSERT_TRUE(engine->shutdown(std::chrono::seconds(5)));
    // Read without waiting: the second Closed event has to be in the log by the time shutdown
    // returns true. The Finished count must not move, because stopping the engine is not the
    // song's end.
    EXPECT_EQ(m_log->count(SoundEventKind::Closed), 2u);
    EXPECT_EQ(m_log->count(SoundEventKind::Finished), 1u);
}

TEST_F(SoundLogTest, NamesTheFolderAMissingFileWasLookedForIn)
{
    auto engine = manualEngine(m_dir.file("no-soundfont.sf2"));
    engine->play("gone.mid");
    EngineProbe(*engine).waitIdle();
    // The event's subject is the full path that was tried; describe() splits it into the name and
    // the folder for the line.
    const SoundEvent event = m_log->waitFor(SoundEventKind::NotFound, m_dir.file("gone.mid"));
    EXPECT_EQ(describe(event), "gone.mid not found in " + m_dir.path());
}

TEST_F(SoundLogTest, NamesAFileAloneWhenTheFolderIsGone)
{
    ScratchDir gone;
    const std::string folder = gone.path() + "/removed";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    auto engine = manualEngine(m_dir.file("no-soundfont.sf2"));
    {
        WorkingDirectory inside(folder);
        // Linux allows the current folder to be removed, which leaves the process in a folder
        // without a path. The play call has to stay inside this block to meet that state; with no
        // folder to put in front, the event's subject is the bare name.
        ASSERT_EQ(::rmdir(folder.c_str()), 0);
        engine->play("gone.mid");
    }
    EngineProbe(*engine).waitIdle();
    EXPECT_EQ(describe(m_log->waitFor(SoundEventKind::NotFound, "gone.mid")),
              "gone.mid not found: the folder the game started in is gone, or it may not look into it");
}

// One file for each rule a file can break, and the words the refusal must hold.
struct Refusal {
    // Also becomes the test's name, with each character that is not a letter or digit turned into
    // an underscore, so no two entries may come out the same.
    std::string what;
    // The extension matters: noise.mp3 and noise.mid are both filled with 0x55, yet each is
    // refused by the rule of its own format.
    std::string name;
    // Creates the file under the given name in the given folder; called from the test body, not
    // when the list is built.
    std::function<void(const ScratchDir&, const std::string&)> make;
    // Only the start of the refusal's text after the file name; whatever follows it is not
    // compared.
    std::string reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Refusal's namespace.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.what; }

void writeBytes(const ScratchDir& dir, const std::string& name, const Bytes& bytes) { dir.write(name, bytes); }

// A file of `bytes` bytes that takes no room: its size is all the check looks at.
void writeSized(const ScratchDir& dir, const std::string& name, std::uintmax_t bytes)
{
    dir.write(name, {0xFF, 0xFB});
    std::filesystem::resize_file(dir.file(name), bytes);
}

Bytes tracksMidi(int tracks)
{
    // Each track is well formed by itself, so the number of tracks is the only thing to refuse.
    std::vector<fixtures::MidiTrack> all(static_cast<std::size_t>(tracks));
    for (auto& track : all) track.noteOn(0, 0, 60).noteOff(100, 0, 60).end();
    return fixtures::midiFile(all);
}

// `count` notes a tick apart, at 30,000 ticks a beat: 2 ms for a thousand of them.
Bytes crowdedMidi(int count)
{
    fixtures::MidiTrack track;
    // Each note has a tick to itself, so the limit for a single tick is not met. The 1100 notes
    // used below span less than a twenty-fifth of a beat, so they all fall within one tenth of a
    // second and break that limit instead.
    for (int i = 0; i < count; ++i) track.noteOn(1, 0, 60);
    return fixtures::midiFile({track.end()}, 1, 30000);
}

Bytes longMidi()
{
    fixtures::MidiTrack track;
    // The delta is the largest that a four-byte MIDI length can hold, 268,435,455. At the default
    // half second a beat, 500 ticks a beat make a tick one millisecond, hence the 268435 s in the
    // expected text.
    track.noteOn(0, 0, 60).noteOff(0x0FFFFFFF, 0, 60).end();  // 268 million ticks at 500 a beat
    return fixtures::midiFile({track});
}

Bytes manyEventsMidi()
{
    fixtures::MidiTrack track;
    // Two notes share each tick, and 30 ticks a beat at the default tempo is 60 a second, so a
    // tenth of a second holds about 12 events, far below its limit. The 250,001 ticks also last
    // over an hour, yet the refusal expected is the one for the event count.
    for (std::size_t i = 0; i < kMaxMidiEvents + 1; ++i) track.noteOn(i % 2 == 0 ? 1 : 0, 0, 60);
    return fixtures::midiFile({track.end()}, 1, 30);
}

// The size rows build their expected text from the engine's constants, but the rows for tracks,
// events and length spell the numbers out. Changing one of those limits means changing its text
// here too.
std::vector<Refusal> refusals()
{
    // The files are made when their case runs: every case's process registers the whole list, and the
    // largest of them (half a million events) would otherwise be built in each.
    const auto bytes = [](auto make) {
        // Captures the maker by copy, as the parameter is gone by the time the case runs, and
        // calls it only then.
        return [make](const ScratchDir& dir, const std::string& name) { writeBytes(dir, name, make()); };
    };
    const auto runsPast = [] {
        // A MIDI header chunk takes 14 bytes (8 of chunk header, 6 of data), so the track chunk
        // that is cut short begins at byte 14, the position the refusal names.
        Bytes file = fixtures::midiFile({fixtures::MidiTrack().noteOn(0, 0, 60).end()});
        file.resize(file.size() - 2);  // the track's length now runs past the file's end
        return file;
    };
    // The last byte has its top bit set, which a data byte may not have. Its position: 14 bytes of
    // file header and 8 of track header put the delta time at byte 22, the status at 23, the note
    // at 24 and the bad byte at 25.
    const auto badEvent = [] { return fixtures::midiFile({fixtures::MidiTrack().event(0, {0x90, 0x3C, 0x80}).end()}); };
    return {
        {"an empty file", "empty.mp3", bytes([] { return Bytes(); }), "the file is empty"},
        {"a folder", "folder.mid",
         [](const ScratchDir& dir, const std::string& name) { std::filesystem::create_directory(dir.file(name)); },
         "not a regular file"},
        {"an MP3 file over its size limit", "huge.mp3",
         [](const ScratchDir& dir, const std::string& name) { writeSized(dir, name, kMaxMp3FileBytes + 1); },
         std::to_string(kMaxMp3FileBytes + 1) + " bytes, over the limit of " + std::to_string(kMaxMp3FileBytes)},
        {"a MIDI file over its size limit", "huge.mid",
         [](const ScratchDir& dir, const std::string& name) { writeSized(dir, name, kMaxMidiFileBytes + 1); },
         std::to_string(kMaxMidiFileBytes + 1) + " bytes, over the limit of " + std::to_string(kMaxMidiFileBytes)},
        {"an MP3 file of no MPEG audio", "noise.mp3", bytes([] { return Bytes(4096, 0x55); }),
         "no MPEG audio frames at its start"},
        {"a MIDI file with no header", "noise.mid", bytes([] { return Bytes(64, 0x55); }),
         "no MIDI file header (MThd of 6 bytes)"},
        {"a MIDI file of an unknown format", "format.mid",
         bytes([] { return fixtures::midiFile({fixtures::MidiTrack().end()}, 3); }), "format 3"},
        {"a MIDI file over the track limit", "tracks.mid", bytes([] { return tracksMidi(kMaxMidiTracks + 1); }),
         "129 tracks, over the limit of 128"},
        {"a chunk that runs past the file's end", "cut.mid", bytes(runsPast),
         "the chunk at byte 14 runs past the end of the file"},
        {"a malformed event", "event.mid", bytes(badEvent), "track 1 (the chunk at byte 14) is malformed at byte 25"},
        {"too many events at one tick", "tick.mid",
         bytes([] { return fixtures::tickZeroNotesMidi(kMaxMidiEventsPerWindow); }),
         "more than 1024 events at tick 0 of track 1"},
        {"too many events in a tenth of a second", "crowd.mid", bytes([] { return crowdedMidi(1100); }),
         "more than 1024 events in a tenth of a second, from 0.0 s"},
        {"too many system exclusive messages", "sysex.mid", bytes([] { return fixtures::sysexFloodMidi(100, 1); }),
         "more than 64 system exclusive messages in a tenth of a second, from 0.0 s"},
        {"too many events in all", "events.mid", bytes(manyEventsMidi), "more than 500000 events"},
        {"a song over an hour long", "long.mid", bytes(longMidi), "268435 s long, over the limit of 3600 s"},
    };
}

// Takes the parameter through WithParamInterface because SoundLogTest already derives from Test;
// TestWithParam would bring in a second Test base.
class FileRefusals : public SoundLogTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(FileRefusals, SayTheRuleTheFileBroke)
{
    const Refusal& refusal = GetParam();
    refusal.make(m_dir, refusal.name);
    auto engine = manualEngine(m_dir.file("no-soundfont.sf2"));
    engine->play(refusal.name);
    EngineProbe(*engine).waitIdle();
    const std::string line = describe(m_log->waitFor(SoundEventKind::Refused, m_dir.file(refusal.name)));
    // rfind with position 0 can match only at the very start, so this is a starts-with check. The
    // whole line is printed when it fails.
    EXPECT_EQ(line.rfind("refused " + m_dir.file(refusal.name) + ": " + refusal.reason, 0), 0u) << line;
}

INSTANTIATE_TEST_SUITE_P(Rules, FileRefusals, ::testing::ValuesIn(refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             std::string name;
                             // GoogleTest accepts no spaces or punctuation in a parameter's name:
                             // "a folder" becomes "a_folder".
                             for (const char c : info.param.what)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(SoundLogTest, SaysWhyASoundfontIsMissingOrRefused)
{
    m_dir.write("song.mid", fixtures::singleNoteMidi(0, 60, 0, 100));
    // A file that exists but is no soundfont, to tell the refusal apart from the missing file of
    // the other case.
    m_dir.write("noise.sf2", Bytes(4096, 0x55));
    struct Case {
        std::string soundfont;
        SoundEventKind kind;
        std::string line;
    };
    const Case cases[] = {
        {m_dir.file("no-soundfont.sf2"), SoundEventKind::NoSoundfont,
         "no soundfont at " + m_dir.file("no-soundfont.sf2") + ": MIDI files are silent"},
        {m_dir.file("noise.sf2"), SoundEventKind::SoundfontRefused,
         "soundfont " + m_dir.file("noise.sf2") +
             " refused: FluidSynth could not load it (not a RIFF sfbk file); MIDI files are silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soundfont);
        // Each case gets an engine of its own, as the soundfont's path is given when the engine is
        // made. The soundfont events of the two cases stay apart by their subject, though both go
        // to the same log.
        auto engine = manualEngine(c.soundfont);
        engine->play("song.mid");
        EngineProbe(*engine).waitIdle();
        EXPECT_EQ(describe(m_log->waitFor(c.kind, c.soundfont)), c.line);
        EXPECT_EQ(describe(m_log->waitFor(SoundEventKind::Silent, m_dir.file("song.mid"))),
                  "silent " + m_dir.file("song.mid") + ": no soundfont is loaded");
    }
}

TEST_F(SoundLogTest, SaysASoundfontPastALimitIsRefusedAndWhichLimit)
{
    fixtures::SoundfontBuilder builder;
    const std::uint32_t at = builder.addSampleData(200);
    const int instrument = builder.addInstrument({builder.addSample(at, at + 200, at + 10, at + 190)});
    // One preset over the limit, all sharing one instrument so the file stays small. Dividing by
    // 128 gives each its own bank and program: the last, number 4096, is bank 32, program 0.
    for (int i = 0; i < static_cast<int>(kMaxSoundfontPresets) + 1; ++i)
        builder.addPreset(i / 128, i % 128, {instrument});
    m_dir.write("big.sf2", builder.bytes());
    m_dir.write("song.mid", fixtures::singleNoteMidi(0, 60, 0, 100));
    auto engine = manualEngine(m_dir.file("big.sf2"));
    engine->play("song.mid");
    EngineProbe(*engine).waitIdle();
    EXPECT_EQ(describe(m_log->waitFor(SoundEventKind::SoundfontRefused, m_dir.file("big.sf2"))),
              "soundfont " + m_dir.file("big.sf2") +
                  " refused: 4097 presets, over the limit of 4096; MIDI files are silent");
}

TEST_F(SoundLogTest, SaysASoundfontLoaded)
{
    m_dir.write("tones.sf2", fixtures::toneSoundfont(4));
    m_dir.write("song.mid", fixtures::singleNoteMidi(0, 60, 0, 100));
    auto engine = manualEngine(m_dir.file("tones.sf2"));
    engine->play("song.mid");
    EngineProbe(*engine).waitIdle();
    // The song uses a single program, so only part of the four-preset soundfont is loaded; the
    // total in the line still counts all four.
    const std::string line = describe(m_log->waitFor(SoundEventKind::SoundfontLoaded, m_dir.file("tones.sf2")));
    EXPECT_EQ(line, "soundfont " + m_dir.file("tones.sf2") +
                        " loaded: in part: the presets of the songs so far, of 4 in all");
    EXPECT_EQ(describe(m_log->waitFor(SoundEventKind::Played, m_dir.file("song.mid"))),
              "playing " + m_dir.file("song.mid"));
}

TEST_F(SoundLogTest, SaysTheOutputOpenedWasLostAndMadeAgain)
{
    m_dir.write("song.mp3", fixtures::sineMp3(440, 3.0));
    // Shared between the test and the engine's output, so the test can take the device away and
    // give it back while the engine runs.
    auto device = std::make_shared<ManualDevice>();
    EngineConfig config = manualConfig(m_dir.file("no-soundfont.sf2"));
    config.madeOutput = manualOutput(device);
    // Short retry times let the attempts below add up quickly, well within kWait.
    config.outputRetry = milliseconds(20);
    config.outputRetryLimit = milliseconds(40);
    AudioEngine engine(config);
    EngineProbe probe(engine);
    engine.play("song.mp3");
    probe.waitIdle();
    EXPECT_EQ(describe(m_log->waitFor(SoundEventKind::OutputOpened, "manual")), "output opened: manual at 48000 Hz");

    device->takeAway();
    EXPECT_EQ(describe(m_log->waitFor(SoundEventKind::OutputLost, "manual")),
              "output lost: manual; it is made again when it can be");
    // Lets attempts pile up while the device is away; without this wait the zero count that
    // follows would show nothing about failed attempts.
    ASSERT_TRUE(probe.waitUntil([&] { return device->attempts() >= 3; }, kWait));
    EXPECT_EQ(m_log->count(SoundEventKind::OutputMadeAgain), 0u) << "the attempts while it is away are no news";
    device->giveBack();
    EXPECT_EQ(describe(m_log->waitFor(SoundEventKind::OutputMadeAgain, "manual")),
              "output made again: manual at 48000 Hz");
    // Coming back is reported as an event of its own kind, not as a second opening, and the failed
    // attempts do not repeat the loss.
    EXPECT_EQ(m_log->count(SoundEventKind::OutputOpened), 1u);
    EXPECT_EQ(m_log->count(SoundEventKind::OutputLost), 1u);
}

// Feeds events straight to describe(), with no engine or device: the subject is the output's name
// and the third field its rate as text.
TEST(SoundLogLines, SayWhenNothingCanBeHeardThroughTheOutput)
{
    EXPECT_EQ(describe({SoundEventKind::OutputOpened, "paced", "48000"}),
              "output opened: paced at 48000 Hz (no sound device opened: nothing is heard)");
    EXPECT_EQ(describe({SoundEventKind::OutputOpened, "dummy", "44100"}),
              "output opened: dummy at 44100 Hz (SDL's dummy driver: nothing is heard)");
    EXPECT_EQ(describe({SoundEventKind::OutputOpened, "pulseaudio", "48000"}), "output opened: pulseaudio at 48000 Hz");
    // The only slash is the leading one, so the folder must read as "/" and not come out empty. A
    // name with no slash at all gets the sentence about the lost folder instead.
    EXPECT_EQ(describe({SoundEventKind::NotFound, "/a.mp3", {}}), "a.mp3 not found in /");
    EXPECT_EQ(describe({SoundEventKind::NotFound, "a.mp3", {}}),
              "a.mp3 not found: the folder the game started in is gone, or it may not look into it");
}

// Uses no fixture, since it sets and removes the log itself.
TEST(SoundLogLines, GoNowhereOnceTheLogIsTakenAway)
{
    auto log = std::make_shared<RecordingLog>();
    setSoundLog(log);
    EXPECT_TRUE(soundLogSet());
    reportSound({SoundEventKind::Played, "a.mp3", {}});
    setSoundLog(nullptr);
    EXPECT_FALSE(soundLogSet());
    // With no log set the event is simply dropped. The count is read without waiting, so the first
    // report must already have been delivered when its call returned.
    reportSound({SoundEventKind::Played, "b.mp3", {}});
    EXPECT_EQ(log->count(SoundEventKind::Played), 1u);
}

}  // namespace
}  // namespace media::testing
