// The engine sends a song's events to the synthesizer itself: every song of the sound pack, and files
// with every kind of event, render sample for sample as FluidSynth's own player renders them; tempo
// changes take effect at their own tick, so a file that sets a tempo of a microsecond for one tick
// cannot make all that follows it due at once, and many changes do not drift the song; no block of the
// synthesizer does more than a bounded amount of MIDI work; all 128 tracks a file may have are heard.

#include "fixtures/Goertzel.h"
#include "fixtures/MidiFixture.h"
#include "media/MciError.h"
#include "media/midi/MidiFile.h"
#include "media/midi/MidiSequence.h"
#include "media/midi/MidiVoice.h"
#include "media/midi/Synth.h"
#include "media/mix/PlaybackControl.h"
#include "media/system/SharedLibrary.h"
#include "sound/Inventory.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace media::testing {

// How many of its song's events a voice has sent so far: only these tests ask.
struct VoiceInspection {
    static std::size_t eventsSent(const MidiVoice& voice) { return voice.eventsSent(); }
};

namespace {

using fixtures::MidiTrack;
using fixtures::midiFile;
using Bytes = std::vector<unsigned char>;
constexpr int kRate = 48000;
constexpr std::size_t kCall = 1024;  // frames a render call asks for

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How far a render has come, for a render on another thread that follows it.
class Progress {
public:
    void reached(std::size_t frames, bool ended)
    {
        const std::lock_guard lock(m_mutex);
        m_frames = frames;
        m_ended = ended;
        m_moved.notify_all();
    }
    // Waits until the render has reached `frames` or ended; the frames it has then.
    std::size_t await(std::size_t frames)
    {
        std::unique_lock lock(m_mutex);
        m_moved.wait(lock, [&] { return m_frames >= frames || m_ended; });
        return m_frames;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_moved;
    std::size_t m_frames = 0;
    bool m_ended = false;
};

// Our voice on a synthesizer with the whole soundfont, to the frame at which it ends.
std::vector<float> renderOurs(const Bytes& song, int rate = kRate, Progress* progress = nullptr,
                              std::unique_ptr<Synth> synth = nullptr)
{
    if (!synth) synth = Synth::create(defaultSoundfontPath(), rate);
    MidiVoice voice(std::make_shared<PlaybackControl>(), std::move(synth), rate);
    EXPECT_EQ(voice.start(std::make_unique<MidiSequence>(song.data(), song.size(), rate)), Ok);
    std::vector<float> mix;
    std::vector<float> block(2 * kCall);
    while (mix.size() < 2u * 120 * kRate) {
        const std::size_t got = voice.render(block.data(), kCall);
        mix.insert(mix.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * got));
        if (got < kCall) break;
        if (progress) progress->reached(mix.size() / 2, false);
    }
    if (progress) progress->reached(mix.size() / 2, true);
    return mix;
}

// FluidSynth's player, from the library the engine opens when it first plays MIDI: linked, the library and
// the fifty-odd it pulls in would be loaded at the start of every case's process, most of which play none.
// clang-format off
#define PLAYER_FUNCTIONS(X) \
    X(new_fluid_player) \
    X(delete_fluid_player) \
    X(fluid_player_set_loop) \
    X(fluid_player_add_mem) \
    X(fluid_player_play) \
    X(fluid_synth_get_settings) \
    X(fluid_settings_setstr) \
    X(fluid_settings_setint) \
    X(fluid_synth_write_float) \
    X(fluid_version)
// clang-format on
struct PlayerLibrary {
    PLAYER_FUNCTIONS(TAMAROKU_LIBRARY_FUNCTION)
};

// nullptr when FluidSynth does not open with these.
const PlayerLibrary* playerLibrary()
{
    return openLibrary<PlayerLibrary>(TAMAROKU_FLUIDSYNTH_SONAME,
                                      [](const SharedLibrary& library, PlayerLibrary& table) {
                                          return true PLAYER_FUNCTIONS(TAMAROKU_LIBRARY_BIND);
                                      });
}

// FluidSynth's player driving a synthesizer of ours, as the engine drove it before it sent the events
// itself: a reset, the first block alone, then to the frame at which our voice ends, in calls as the voice
// makes them, each made once our render on its own thread (`ours`) has passed the call's end.
std::vector<float> renderPlayer(const Bytes& song, std::unique_ptr<Synth> synth, Progress& ours)
{
    EXPECT_NE(synth, nullptr);
    const PlayerLibrary* const fluid = playerLibrary();
    EXPECT_NE(fluid, nullptr) << "no FluidSynth player in " << TAMAROKU_FLUIDSYNTH_SONAME;
    if (!synth || !fluid) return {};
    synth->reset();
    // Timed by the frames rendered, as our voice is, and with no reset of its own at the song's end.
    fluid_settings_t* settings = fluid->fluid_synth_get_settings(synth->get());
    fluid->fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid->fluid_settings_setint(settings, "player.reset-synth", 0);
    fluid_player_t* player = fluid->new_fluid_player(synth->get());
    fluid->fluid_player_set_loop(player, 1);
    fluid->fluid_player_add_mem(player, song.data(), song.size());
    fluid->fluid_player_play(player);
    // The synthesizer renders as many blocks at once as a call asks for, up to the next event, and which
    // of its voices a note takes depends on that: the calls end where the voice's end.
    std::vector<float> mix(2 * 64);
    fluid->fluid_synth_write_float(synth->get(), 64, mix.data(), 0, 2, mix.data(), 1, 2);
    for (std::size_t done = 64;;) {
        const std::size_t next = (done / kCall + 1) * kCall;
        const std::size_t end = std::min(next, ours.await(next));
        if (end <= done) break;
        mix.resize(2 * end);
        fluid->fluid_synth_write_float(synth->get(), static_cast<int>(end - done), mix.data() + 2 * done, 0, 2,
                                       mix.data() + 2 * done, 1, 2);
        done = end;
    }
    fluid->delete_fluid_player(player);
    return mix;
}

// FluidSynth's player alone, to the frame at which a render of ours `frames` after the first block ended.
std::vector<float> renderPlayer(const Bytes& song, std::size_t frames, int rate)
{
    Progress ended;
    ended.reached(64 + frames, true);
    return renderPlayer(song, Synth::create(defaultSoundfontPath(), rate), ended);
}

// Every kind of event the engine sends, on two tracks whose events share ticks (the player sends a
// block's events track by track), with running status, a reset mid-song and bytes the synthesizer skips.
Bytes everyKindOfEvent()
{
    MidiTrack lead;
    lead.tempo(0, 400000).program(0, 0, 73).program(0, 1, 40).event(0, {0xB0, 0x07, 90});
    lead.noteOn(0, 0, 69).raw({0x00, 72, 80});  // running status
    lead.event(120, {0xE0, 0x00, 0x50}).event(0, {0xD0, 70}).event(0, {0xA0, 72, 40});
    lead.event(0, {0xFF, 0x01, 0x03, 'a', 'b', 'c'}).event(0, {0xF0, 0x00});  // text, an empty sysex
    lead.noteOff(200, 0, 69).noteOn(0, 0, 69, 0).noteOff(0, 0, 72);
    lead.event(50, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});  // a General MIDI reset
    lead.program(0, 0, 19).noteOn(1, 0, 60).noteOff(300, 0, 60).end(100);
    MidiTrack second;
    second.noteOn(0, 1, 55).noteOn(120, 1, 59).event(0, {0xB1, 0x0A, 20}).noteOff(200, 1, 55);
    second.noteOff(0, 1, 59).event(0, {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
    second.noteOn(300, 9, 38).noteOff(10, 9, 38).end();
    return midiFile({lead, second}, 1, 480);
}

Bytes denseChord()
{
    MidiTrack track;
    for (int channel = 0; channel < 8; ++channel) track.program(0, channel, channel * 8);
    for (int note = 0; note < 64; ++note) track.noteOn(0, note % 8, 36 + note, 90);
    for (int note = 0; note < 64; ++note) track.noteOff(note == 0 ? 1000 : 0, note % 8, 36 + note);
    return midiFile({track.end(10)}, 0);
}

// A tick a millisecond: the second track's note is due at 3 ms, the first track's program change at
// 4 ms, and at both rates the synthesizer's clock goes from 2 to 4 ms in one block, so both go in that
// block, the first track's first, as the player sends them: the note sounds on the new program.
Bytes tracksDueInOneBlock()
{
    MidiTrack first;
    first.program(0, 0, 0).noteOn(0, 1, 48).program(4, 0, 73).noteOff(600, 1, 48).end();
    MidiTrack second;
    second.noteOn(3, 0, 72).noteOff(500, 0, 72).end();
    return midiFile({first, second}, 1, 500);
}

// The songs of the sound pack, and files with every kind of event, each rendered at two rates: at 44.1 kHz
// the synthesizer's millisecond clock skips more often, so events due at different milliseconds go in one
// block, still in the player's order.
struct Song {
    std::string name;
    std::function<Bytes()> bytes;
};

const std::vector<Song>& songs()
{
    static const std::vector<Song> all = [] {
        std::vector<Song> list;
        for (const std::string_view name :
             {sound::kStrongestMusic, sound::kEndingMusic, sound::kNormalVictory, sound::kStrongVictory}) {
            const std::string path = std::string(TAMAROKU_SOUND_DIR) + "/" + std::string(name);
            list.push_back({std::string(name), [path] { return readFile(path); }});
        }
        list.push_back({"every kind of event", everyKindOfEvent});
        list.push_back({"64-note chord", denseChord});
        list.push_back({"two tracks due in one block", tracksDueInOneBlock});
        return list;
    }();
    return all;
}

// Format 2 holds patterns, played one after another: sample for sample as FluidSynth's player plays a
// file of the same patterns laid end to end. That player itself does not: 2.3's plays a format 2 file's
// patterns all at once, as tracks of format 1, each pattern from the start; 2.4's plays none of it.
TEST(MidiSequencing, FormatTwoPatternsPlayInTurnAsFluidSynthsPlayerPlaysThemEndToEnd)
{
    MidiTrack first;
    first.program(0, 0, 73).noteOn(100, 0, 69).noteOff(400, 0, 69).end(100);  // 600 ticks
    MidiTrack second;
    second.program(0, 1, 40).noteOn(0, 1, 76).noteOn(0, 1, 81).noteOff(300, 1, 76).noteOff(0, 1, 81).end(100);
    MidiTrack third;
    third.noteOn(50, 9, 38).noteOff(10, 9, 38).end(200);
    MidiTrack endToEnd;
    endToEnd.program(0, 0, 73).noteOn(100, 0, 69).noteOff(400, 0, 69);
    endToEnd.program(100, 1, 40).noteOn(0, 1, 76).noteOn(0, 1, 81).noteOff(300, 1, 76).noteOff(0, 1, 81);
    endToEnd.noteOn(150, 9, 38).noteOff(10, 9, 38).end(200);
    const Bytes patterns = midiFile({first, second, third}, 2);
    for (const int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        const std::vector<float> ours = renderOurs(patterns, rate);
        ASSERT_GT(ours.size(), 2u * rate);
        EXPECT_EQ(ours, renderPlayer(midiFile({endToEnd}, 0), ours.size() / 2 - 64, rate));
        const std::vector<float> atOnce = renderPlayer(patterns, ours.size() / 2 - 64, rate);
        const auto e5 = [&](const std::vector<float>& mix) {
            return fixtures::toneLevel(mix, 659.255, rate, static_cast<std::size_t>(rate) / 5,
                                       static_cast<std::size_t>(rate) / 5);
        };
        EXPECT_LT(e5(ours), 0.003);
        const PlayerLibrary* const fluid = playerLibrary();
        ASSERT_NE(fluid, nullptr);
        int major = 0;
        int minor = 0;
        int micro = 0;
        fluid->fluid_version(&major, &minor, &micro);
        if (major == 2 && minor < 4)
            EXPECT_GT(e5(atOnce), 0.01);
        else
            EXPECT_LT(fixtures::peakLevel(atOnce, 0, atOnce.size() / 2), 1e-4f);  // below -80 dBFS
    }
}

class SequencedSong : public ::testing::TestWithParam<std::tuple<int, std::size_t>> {};  // the rate, the song

TEST_P(SequencedSong, RendersAsFluidSynthsPlayerRendersIt)
{
    const auto [rate, which] = GetParam();
    const Bytes song = songs().at(which).bytes();
    ASSERT_FALSE(song.empty());
    ASSERT_TRUE(inspectMidi(song.data(), song.size()));
    // The two renders side by side, the player's following ours. FluidSynth sets up its tables with the
    // first synthesizer a process makes, unguarded against a second made meanwhile: both are made here.
    std::unique_ptr<Synth> player = Synth::create(defaultSoundfontPath(), rate);
    std::unique_ptr<Synth> mine = Synth::create(defaultSoundfontPath(), rate);
    ASSERT_NE(mine, nullptr);
    Progress progress;
    std::vector<float> ours;
    std::thread voice([&] { ours = renderOurs(song, rate, &progress, std::move(mine)); });
    const std::vector<float> theirs = renderPlayer(song, std::move(player), progress);
    voice.join();
    ASSERT_GT(ours.size(), 2u * kRate / 2);
    ASSERT_EQ(theirs.size(), ours.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) differing += ours[i] != theirs[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(fixtures::peakLevel(ours, 0, ours.size() / 2), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(EverySong, SequencedSong,
                         ::testing::Combine(::testing::Values(48000, 44100),
                                            ::testing::Range<std::size_t>(0, songs().size())),
                         [](const ::testing::TestParamInfo<SequencedSong::ParamType>& info) {
                             std::string name = songs().at(std::get<1>(info.param)).name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + "_at_" + std::to_string(std::get<0>(info.param));
                         });

struct Trick {
    std::string name;
    fixtures::TempoTrick kind;
};

const std::vector<Trick>& tricks()
{
    using fixtures::TempoTrick;
    static const std::vector<Trick> all = {{"resets", TempoTrick::Resets},
                                           {"notes", TempoTrick::Notes},
                                           {"mixed", TempoTrick::Mixed},
                                           {"tempo on another track", TempoTrick::TempoOnAnotherTrack}};
    return all;
}

// What FluidSynth's player reckoned: every event due within a millisecond of the start, all sent in one
// block that took seconds.
TEST(MidiSequencing, ATempoOfAMicrosecondForOneTickMakesNothingElseDue)
{
    for (const Trick& trick : tricks()) {
        SCOPED_TRACE(trick.name);
        const Bytes bytes = fixtures::tempoTrickMidi(trick.kind);
        const auto info = inspectMidi(bytes.data(), bytes.size());
        ASSERT_TRUE(info) << "the check lets the file through: it is sparse by its tempo map";
        const MidiSequence sequence(bytes.data(), bytes.size(), kRate);
        ASSERT_TRUE(sequence.valid());
        ASSERT_GT(sequence.size(), 300000u);
        // Due when the tempo map says: the events spread over the song as the check saw them, no more
        // than the check allows in any tenth of a second.
        EXPECT_NEAR(sequence.endMillis(), info->seconds * 1000, 2.0);
        for (std::size_t i = 0; i + kMaxMidiEventsPerWindow < sequence.size(); i += 997)
            EXPECT_GE(sequence[i + kMaxMidiEventsPerWindow].millis - sequence[i].millis, 99u);
    }
}

// The engine reads a file once: the walk that checks it gathers the events its voice plays, the same
// events the file holds, and a file the check refuses is refused for the same reason.
TEST(MidiSequencing, InspectionReadsTheEventsTheVoicePlays)
{
    struct Case {
        std::string name;
        Bytes bytes;
        bool playable;
    };
    const std::vector<Case> cases = {
        {"every kind of event", everyKindOfEvent(), true},
        {"a dense chord", denseChord(), true},
        {"the tempo trick's notes", fixtures::tempoTrickMidi(fixtures::TempoTrick::Notes), true},
        {"128 tracks", fixtures::manyTracksMidi(128, 2), true},
        {"1200 events at tick 0", fixtures::tickZeroNotesMidi(600), false},
        {"65 resets at tick 0", fixtures::sysexFloodMidi(65), false},
        {"no file", Bytes{'M', 'T', 'h', 'd'}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string checked;
        std::string read;
        const std::optional<MidiInfo> info = inspectMidi(c.bytes.data(), c.bytes.size(), &checked);
        const std::optional<MidiSequence::Inspected> inspected =
            MidiSequence::inspected(c.bytes.data(), c.bytes.size(), kRate, &read);
        ASSERT_EQ(info.has_value(), c.playable);
        ASSERT_EQ(inspected.has_value(), c.playable);
        EXPECT_EQ(read, checked);
        if (!c.playable) continue;
        EXPECT_EQ(inspected->info.endTick, info->endTick);
        EXPECT_EQ(inspected->info.seconds, info->seconds);
        EXPECT_EQ(inspected->info.tracks, info->tracks);
        EXPECT_EQ(inspected->info.programs, info->programs);
        const MidiSequence alone(c.bytes.data(), c.bytes.size(), kRate);
        const MidiSequence& sequence = *inspected->sequence;
        ASSERT_TRUE(sequence.valid());
        EXPECT_EQ(sequence.endMillis(), alone.endMillis());
        ASSERT_EQ(sequence.size(), alone.size());
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            const MidiSequence::Event& a = sequence[i];
            const MidiSequence::Event& b = alone[i];
            ASSERT_EQ(std::tie(a.millis, a.status, a.data1, a.data2, a.length),
                      std::tie(b.millis, b.status, b.data1, b.data2, b.length))
                << "event " << i;
            if (a.status == 0xF0) {
                ASSERT_TRUE(std::equal(sequence.sysex(a), sequence.sysex(a) + a.length, alone.sysex(b)))
                    << "event " << i;
            }
        }
    }
}

TEST(MidiSequencing, NoRenderCallSendsMoreThanItsBlocksMayWhateverIsDue)
{
    struct Burst {
        std::string name;
        Bytes bytes;
        std::size_t events;
    };
    const std::vector<Burst> bursts = {
        {"1024 events at tick 0", fixtures::tickZeroNotesMidi(512), 1024},
        {"64 resets at tick 0", fixtures::sysexFloodMidi(64), 64},
        {"the tempo trick's resets", fixtures::tempoTrickMidi(fixtures::TempoTrick::Resets), 0},
        {"the tempo trick's notes", fixtures::tempoTrickMidi(fixtures::TempoTrick::Notes), 0},
    };
    const std::size_t perCall = kCall / 64 * MidiVoice::kWorkPerBlock;  // FluidSynth renders 64 frames a block
    for (const Burst& burst : bursts) {
        SCOPED_TRACE(burst.name);
        MidiVoice voice(std::make_shared<PlaybackControl>(), Synth::create(defaultSoundfontPath(), kRate), kRate);
        ASSERT_EQ(voice.start(std::make_unique<MidiSequence>(burst.bytes.data(), burst.bytes.size(), kRate)), Ok);
        EXPECT_LE(VoiceInspection::eventsSent(voice), MidiVoice::kWorkPerBlock);  // the first block, on the worker
        std::vector<float> block(2 * kCall);
        std::size_t most = 0;
        for (int call = 0; call < 2 * kRate / static_cast<int>(kCall); ++call) {
            const std::size_t before = VoiceInspection::eventsSent(voice);
            voice.render(block.data(), kCall);
            most = std::max(most, VoiceInspection::eventsSent(voice) - before);
        }
        EXPECT_LE(most, perCall);
        // A burst within the limits is spread over a few blocks, and all of it is sent.
        if (burst.events > 0) {
            EXPECT_EQ(VoiceInspection::eventsSent(voice), burst.events);
        }
    }
}

// A system reset sent in an escape packet costs a block of the synthesizer what a reset message does.
TEST(MidiSequencing, AnEscapedSystemResetCostsABlockWhatAResetMessageDoes)
{
    MidiTrack escaped;
    for (int i = 0; i < 64; ++i) escaped.event(0, {0xF7, 0x01, 0xFF});
    const auto firstBlock = [](const Bytes& bytes) {
        MidiVoice voice(std::make_shared<PlaybackControl>(), Synth::create(defaultSoundfontPath(), kRate), kRate);
        EXPECT_EQ(voice.start(std::make_unique<MidiSequence>(bytes.data(), bytes.size(), kRate)), Ok);
        return VoiceInspection::eventsSent(voice);
    };
    const std::size_t resets = firstBlock(midiFile({escaped.end(500)}, 0));
    EXPECT_EQ(resets, MidiVoice::kWorkPerBlock / MidiVoice::kSysexWork);
    EXPECT_EQ(resets, firstBlock(fixtures::sysexFloodMidi(64)));
}

// FluidSynth's player loses up to a block at each tempo change: a thousand changes to the tempo already
// in force would put the note a second late.
TEST(MidiSequencing, ManyTempoChangesDoNotDriftTheSong)
{
    const auto song = [](int changes) {
        MidiTrack conductor;
        conductor.tempo(0, 500000);
        for (int i = 1; i < changes; ++i) conductor.tempo(2, 500000);
        MidiTrack notes;
        notes.program(0, 0, 73).noteOn(2001, 0, 69).noteOff(500, 0, 69);
        return midiFile({conductor.end(), notes.end()}, 1, 500);  // a tick is a millisecond
    };
    const std::vector<float> steady = renderOurs(song(1));
    ASSERT_GT(steady.size(), 2u * 2 * kRate);
    EXPECT_EQ(renderOurs(song(1000)), steady);
}

// FluidSynth's player reads a track count of 128 or more as negative and plays nothing of the file.
TEST(MidiSequencing, EachOf128TracksIsHeard)
{
    for (const int heard : {0, 63, kMaxMidiTracks - 1}) {
        SCOPED_TRACE(heard);
        std::vector<MidiTrack> tracks(kMaxMidiTracks);
        for (int t = 0; t < kMaxMidiTracks; ++t) {
            MidiTrack& track = tracks[static_cast<std::size_t>(t)];
            if (t == heard) track.program(0, 5, 73).noteOn(100, 5, 69).noteOff(400, 5, 69);
            track.end(t == heard ? 0 : 600);
        }
        const Bytes bytes = midiFile(tracks, 1, 500);
        ASSERT_TRUE(inspectMidi(bytes.data(), bytes.size()));
        const std::vector<float> ours = renderOurs(bytes);
        EXPECT_GT(fixtures::toneLevel(ours, 440.0, kRate, kRate / 5, kRate / 5), 0.01);
    }
}

}  // namespace
}  // namespace media::testing
