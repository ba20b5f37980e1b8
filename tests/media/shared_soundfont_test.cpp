// A synthesizer that plays the soundfont another one loaded, or only the part of it a song can choose,
// renders every song of the sound pack, a dense General MIDI chord of 64 notes and every program and drum
// of the soundfont sample for sample as one that loaded the whole soundfont itself; the pool loads each
// program's part once and lends it to all its synthesizers; a file that cannot be taken apart loads whole.

#include "fixtures/MidiFixture.h"
#include "media/midi/MidiFile.h"
#include "media/midi/MidiSequence.h"
#include "media/midi/MidiVoice.h"
#include "media/midi/Synth.h"
#include "media/midi/SynthPool.h"
#include "media/mix/PlaybackControl.h"
#include "media/soundfont/SoundfontIndex.h"
#include "sound/Inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace media::testing {
namespace {

constexpr int kRate = 48000;
using Bytes = std::vector<unsigned char>;

// The same on a synthesizer lent by a pool, handed back to `synth` afterwards.
std::vector<float> renderLent(std::unique_ptr<Synth>& synth, const Bytes& song)
{
    std::optional<MidiSequence::Inspected> inspected = MidiSequence::inspected(song.data(), song.size(), kRate);
    EXPECT_TRUE(inspected.has_value());
    if (!inspected) return {};
    MidiVoice voice(std::make_shared<PlaybackControl>(), std::move(synth), kRate);
    EXPECT_EQ(voice.start(std::move(inspected->sequence)), 0);
    std::vector<float> mix;
    std::vector<float> block(2 * 1024);
    while (mix.size() < 2u * 120 * kRate) {
        const std::size_t got = voice.render(block.data(), 1024);
        mix.insert(mix.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * got));
        if (got < 1024) break;
    }
    synth = voice.takeSynth();
    return mix;
}

// The whole song on `synth`, to the frame at which the voice says it has ended.
std::vector<float> renderWhole(std::unique_ptr<Synth> synth, const Bytes& song) { return renderLent(synth, song); }

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 64 notes struck at once over eight channels, each on an instrument of its own, held for a second.
Bytes denseChord()
{
    fixtures::MidiTrack track;
    for (int channel = 0; channel < 8; ++channel) track.program(0, channel, channel * 8);
    for (int note = 0; note < 64; ++note) track.noteOn(0, note % 8, 36 + note, 90);
    for (int note = 0; note < 64; ++note) track.noteOff(note == 0 ? 1000 : 0, note % 8, 36 + note);
    track.end(10);
    return fixtures::midiFile({track}, 0);
}

struct Song {
    std::string name;
    Bytes bytes;
};

std::vector<Song> songs()
{
    std::vector<Song> all;
    for (const std::string_view name :
         {sound::kStrongestMusic, sound::kEndingMusic, sound::kNormalVictory, sound::kStrongVictory}) {
        all.push_back({std::string(name), readFile(std::string(TAMAROKU_SOUND_DIR) + "/" + std::string(name))});
    }
    all.push_back({"64-note chord", denseChord()});
    return all;
}

// How many samples of two renders differ (every one when their lengths do).
std::size_t differing(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
}

ProgramSet programsOf(const Bytes& song)
{
    const std::optional<MidiInfo> info = inspectMidi(song.data(), song.size());
    return info ? info->programs : ProgramSet();
}

// Every program in turn on channel 0 (in bank 0, and again asking for a variation bank), each with a drum
// of the standard kit on channel 9 and a kit chosen by program on channel 10.
Bytes everyProgram()
{
    fixtures::MidiTrack track;
    for (int program = 0; program < 128; ++program) {
        track.event(0, {0xB0, 0x00, static_cast<unsigned char>(program % 2 == 0 ? 0 : 8)});
        track.program(0, 0, program).program(0, 10, program);
        track.noteOn(0, 0, 48 + program % 36).noteOn(0, 9, 35 + program % 47).noteOn(0, 10, 40);
        track.noteOff(120, 0, 48 + program % 36).noteOff(0, 9, 35 + program % 47).noteOff(0, 10, 40);
    }
    track.end(10);
    return fixtures::midiFile({track}, 0);
}

// A case a song, both renders of a case side by side.
class SharedSoundfontSong : public ::testing::TestWithParam<std::size_t> {};
class SoundfontPartSong : public ::testing::TestWithParam<std::size_t> {};

std::string songName(const ::testing::TestParamInfo<std::size_t>& info)
{
    std::string name = songs().at(info.param).name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

TEST_P(SharedSoundfontSong, RendersAsAnOwnLoadDoes)
{
    const std::string soundfont = defaultSoundfontPath();
    std::unique_ptr<Synth> owner = Synth::createEmpty(kRate);
    ASSERT_NE(owner, nullptr);
    _fluid_sfont_t* loaded = owner->load(soundfont);
    ASSERT_NE(loaded, nullptr) << "no soundfont at " << soundfont;
    // A synthesizer playing the soundfont `owner` loaded, without a copy of its own.
    std::unique_ptr<Synth> sharing = Synth::createEmpty(kRate);
    ASSERT_TRUE(sharing && sharing->borrow(loaded));
    const Song song = songs().at(GetParam());
    ASSERT_FALSE(song.bytes.empty());
    // Made here, not on the render's thread: FluidSynth sets up its tables with the first synthesizer a
    // process makes, unguarded against a second made meanwhile.
    std::unique_ptr<Synth> ownLoad = Synth::create(soundfont, kRate);
    auto ownRender = std::async(std::launch::async, [&] { return renderWhole(std::move(ownLoad), song.bytes); });
    const std::vector<float> shared = renderWhole(std::move(sharing), song.bytes);
    const std::vector<float> own = ownRender.get();
    ASSERT_GT(own.size(), 2u * kRate / 2);
    const float peak =
        *std::max_element(own.begin(), own.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_GT(std::fabs(peak), 0.05f);
    ASSERT_EQ(shared.size(), own.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < own.size(); ++i) differing += own[i] != shared[i];
    EXPECT_EQ(differing, 0u);
}

TEST_P(SoundfontPartSong, RendersAsTheWholeSoundfontDoes)
{
    const std::unique_ptr<SoundfontIndex> index = SoundfontIndex::open(defaultSoundfontPath());
    ASSERT_NE(index, nullptr);
    const std::uint64_t wholeSamples = index->part(ProgramSet().set()).sampleBytes();
    const Song song = songs().at(GetParam());
    const SoundfontPart part = index->part(programsOf(song.bytes) | ProgramSet().set(0));
    EXPECT_LT(part.sampleBytes(), wholeSamples / 2);
    std::unique_ptr<Synth> synth = Synth::createEmpty(kRate);
    ASSERT_NE(synth, nullptr);
    ASSERT_NE(synth->load(part), nullptr);
    std::unique_ptr<Synth> wholeLoad = Synth::create(defaultSoundfontPath(), kRate);
    auto wholeRender = std::async(std::launch::async, [&] { return renderWhole(std::move(wholeLoad), song.bytes); });
    const std::vector<float> fromPart = renderWhole(std::move(synth), song.bytes);
    const std::vector<float> whole = wholeRender.get();
    ASSERT_GT(whole.size(), 2u * kRate / 2);
    EXPECT_EQ(differing(fromPart, whole), 0u);
}

INSTANTIATE_TEST_SUITE_P(EverySong, SharedSoundfontSong, ::testing::Range<std::size_t>(0, songs().size()), songName);
INSTANTIATE_TEST_SUITE_P(EverySong, SoundfontPartSong, ::testing::Range<std::size_t>(0, songs().size()), songName);

TEST(SoundfontParts, StackedPartsSoundEveryProgramAndKitAsTheWholeSoundfont)
{
    const std::unique_ptr<SoundfontIndex> index = SoundfontIndex::open(defaultSoundfontPath());
    ASSERT_NE(index, nullptr);
    std::unique_ptr<Synth> parts = Synth::createEmpty(kRate);
    ASSERT_NE(parts, nullptr);
    std::size_t presets = 0;
    for (int group = 0; group < 4; ++group) {
        ProgramSet programs;
        for (int program = group; program < 128; program += 4) programs.set(static_cast<std::size_t>(program));
        const SoundfontPart part = index->part(programs);
        presets += part.presets();
        ASSERT_NE(parts->load(part), nullptr);
    }
    EXPECT_EQ(presets, index->presetCount());
    const Bytes sweep = everyProgram();
    const std::vector<float> whole = renderWhole(Synth::create(defaultSoundfontPath(), kRate), sweep);
    ASSERT_GT(whole.size(), 2u * 15 * kRate);
    EXPECT_EQ(differing(renderWhole(std::move(parts), sweep), whole), 0u);
}

// Which of the two synthesizers lent for the ending music a case renders (each render takes a second).
enum class Lent { OnceItsPartLoaded, Again };

class PoolLending : public ::testing::TestWithParam<Lent> {};

TEST_P(PoolLending, LoadsEachProgramOnceAndLendsItToEverySynthesizer)
{
    const std::vector<Song> all = songs();
    const Bytes& first = all[0].bytes;   // the strongest level's music
    const Bytes& second = all[1].bytes;  // the ending music: some of its programs are the first's, some not
    ASSERT_TRUE((programsOf(second) & ~programsOf(first)).any());
    ASSERT_TRUE((programsOf(second) & programsOf(first)).any());
    // The song on a synthesizer of the whole soundfont, rendered meanwhile on a thread of its own (the
    // synthesizer made here: FluidSynth sets up its tables with the first, unguarded against a second).
    std::unique_ptr<Synth> wholeLoad = Synth::create(defaultSoundfontPath(), kRate);
    auto wholeRender = std::async(std::launch::async, [&] { return renderWhole(std::move(wholeLoad), second); });
    SynthPool pool(defaultSoundfontPath(), kRate, 1);
    pool.want(programsOf(first));
    pool.load();
    ASSERT_EQ(pool.state(), SynthPool::State::Ready);
    EXPECT_EQ(pool.loadedPrograms(), programsOf(first) | ProgramSet().set(0));
    EXPECT_EQ(pool.soundfonts(), 1u);

    EXPECT_TRUE(pool.covers(programsOf(first)));
    EXPECT_FALSE(pool.covers(programsOf(second)));
    std::unique_ptr<Synth> playing = pool.acquire();
    ASSERT_NE(playing, nullptr);

    // A song with programs not loaded yet brings their part, on the loading thread, while one plays.
    pool.want(programsOf(second));
    EXPECT_TRUE(pool.load());
    EXPECT_TRUE(pool.covers(programsOf(second)));
    EXPECT_EQ(pool.soundfonts(), 2u);
    EXPECT_EQ(pool.loadedPrograms(), programsOf(first) | programsOf(second) | ProgramSet().set(0));
    std::unique_ptr<Synth> further = pool.acquire();
    ASSERT_NE(further, nullptr);
    std::vector<float> lent;
    if (GetParam() == Lent::OnceItsPartLoaded) lent = renderLent(further, second);

    // Songs of programs already there load nothing more, on a synthesizer that did not load them.
    pool.want(programsOf(second));
    EXPECT_FALSE(pool.load());
    playing->reset();
    pool.release(std::move(playing));
    std::unique_ptr<Synth> again = pool.acquire();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(pool.soundfonts(), 2u);
    if (GetParam() == Lent::Again) lent = renderLent(again, second);
    EXPECT_EQ(differing(lent, wholeRender.get()), 0u);
    for (auto* synth : {&further, &again}) {
        ASSERT_NE(*synth, nullptr);
        (*synth)->reset();
        pool.release(std::move(*synth));
    }
    pool.unload();
    EXPECT_EQ(pool.state(), SynthPool::State::Loading);
    EXPECT_TRUE(pool.loadedPrograms().none());
    EXPECT_EQ(pool.soundfonts(), 0u);
}

INSTANTIATE_TEST_SUITE_P(SoundfontParts, PoolLending, ::testing::Values(Lent::OnceItsPartLoaded, Lent::Again),
                         [](const ::testing::TestParamInfo<Lent>& info) {
                             return info.param == Lent::Again ? "RenderedOnTheOneLentAgain"
                                                              : "RenderedOnTheOneLentOnceItsPartLoaded";
                         });

// Copies of the soundfont changed in one place each, for the files a part cannot be made of.
class OddSoundfonts : public ::testing::Test {
protected:
    static Bytes whole() { return readFile(defaultSoundfontPath()); }
    std::string write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = ::testing::TempDir() + "odd-" + name + ".sf2";
        std::FILE* out = std::fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        if (out == nullptr) return path;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        m_written.push_back(path);
        return path;
    }
    ~OddSoundfonts() override
    {
        for (const std::string& path : m_written) std::remove(path.c_str());
    }
    static std::size_t find(const Bytes& bytes, const char* id)
    {
        const auto at = std::search(bytes.begin(), bytes.end(), id, id + 4);
        return static_cast<std::size_t>(at - bytes.begin());
    }

private:
    std::vector<std::string> m_written;
};

TEST_F(OddSoundfonts, AreNotTakenApartAndTheOnesFluidSynthReadsLoadWhole)
{
    const Bytes original = whole();
    ASSERT_GT(original.size(), 1000000u);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        bool fluidSynthLoadsIt;
    };
    const std::vector<Case> cases = {
        {"version-3", [](Bytes& b) { b[find(b, "ifil") + 8] = 3; }, true},
        {"truncated", [](Bytes& b) { b.resize(b.size() / 2); }, false},
        {"first-sample-in-rom", [](Bytes& b) { b[find(b, "shdr") + 8 + 44 + 1] |= 0x80; }, true},
        {"zone-index-past-the-end", [](Bytes& b) { b[find(b, "phdr") + 8 + 38 + 24 + 1] = 0xFF; }, false},
        {"not-a-soundfont", [](Bytes& b) { b.assign(100, 'x'); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = original;
        c.change(bytes);
        const std::string path = write(c.name, bytes);
        EXPECT_EQ(SoundfontIndex::open(path), nullptr);
        SynthPool pool(path, kRate, 1);
        pool.load(true);
        if (!c.fluidSynthLoadsIt) {
            EXPECT_EQ(pool.state(), SynthPool::State::Failed);
            continue;
        }
        ASSERT_EQ(pool.state(), SynthPool::State::Ready);
        EXPECT_TRUE(pool.loadedPrograms().all());
        EXPECT_EQ(pool.soundfonts(), 1u);
    }
    EXPECT_EQ(SoundfontIndex::open("/nonexistent/soundfont.sf2"), nullptr);
}

}  // namespace
}  // namespace media::testing
