// A soundfont built to cost more than it holds is taken apart no further than its real size and the
// limits allow: headers sharing sample data make a part no larger than that data, one past the limits
// on presets, instruments, zones or samples is not loaded at all (and an MP3 played meanwhile is heard
// at once), a part FluidSynth refuses brings the whole file, and a later song's part loads while other
// sounds play.

#include "EngineHarness.h"
#include "fixtures/Goertzel.h"
#include "fixtures/MidiFixture.h"
#include "fixtures/Mp3Fixture.h"
#include "fixtures/SoundfontFixture.h"
#include "media/MciError.h"
#include "media/midi/Synth.h"
#include "media/midi/SynthPool.h"
#include "media/mix/Mixer.h"
#include "media/soundfont/SoundfontIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace media::testing {
namespace {

using fixtures::SoundfontBuilder;
using fixtures::toneLevel;
using Bytes = std::vector<unsigned char>;
using Refusal = SoundfontIndex::Refusal;
constexpr double kPresent = 0.02;

std::uint32_t le32(const unsigned char* at) { return at[0] | at[1] << 8 | at[2] << 16 | std::uint32_t{at[3]} << 24; }

// The bytes of sample data the part's own sample headers name, each counted alone, read from the part
// as FluidSynth reads it: the RIFF chunks down to the pdta list's shdr records (46 bytes, the last the
// terminal one).
std::uint64_t namedSampleBytes(const SoundfontPart& part)
{
    Bytes file(part.size());
    if (!part.read(0, file.data(), file.size())) return 0;
    std::uint64_t named = 0;
    const std::function<void(std::size_t, std::size_t)> walk = [&](std::size_t at, std::size_t end) {
        while (at + 8 <= end) {
            const std::string id(reinterpret_cast<const char*>(&file[at]), 4);
            const std::size_t size = le32(&file[at + 4]);
            const std::size_t body = at + 8;
            if (body + size > end) return;
            if (id == "LIST" || id == "RIFF") walk(body + 4, body + size);
            if (id == "shdr")
                for (std::size_t r = body; r + 2 * 46 <= body + size; r += 46)
                    named += std::uint64_t{le32(&file[r + 24]) - le32(&file[r + 20])} * 2;
            at = body + size + (size & 1);
        }
    };
    walk(0, file.size());
    return named;
}

// One preset a program for `presets` presets over `banks` banks, all on one instrument of one sample.
Bytes presetsOverOneSample(int presets, int banks = 128)
{
    SoundfontBuilder builder;
    const std::uint32_t at = builder.addSampleData(2000);
    const int instrument = builder.addInstrument({builder.addSample(at, at + 2000, at + 100, at + 1900)});
    for (int i = 0; i < presets; ++i) builder.addPreset(i / banks, i % banks, {instrument});
    return builder.bytes();
}

struct Limit {
    std::string what;
    std::function<Bytes()> make;
    Refusal refusal;
    std::string reason;  // what the index says of a file past the limit
};

class SoundfontLimits : public ::testing::TestWithParam<Limit> {};

TEST_P(SoundfontLimits, HoldAtTheirBoundaries)
{
    const ScratchDir dir;
    dir.write("limit.sf2", GetParam().make());
    Refusal refusal = Refusal::None;
    std::string reason;
    const auto index = SoundfontIndex::open(dir.file("limit.sf2"), &refusal, &reason);
    EXPECT_EQ(refusal, GetParam().refusal);
    EXPECT_EQ(index != nullptr, GetParam().refusal == Refusal::None);
    EXPECT_EQ(reason, GetParam().reason);
}

// `count` samples of one shared stretch, each in an instrument of its own, all in the preset of program 0.
Bytes samplesAndInstruments(int count, bool instrumentEach)
{
    SoundfontBuilder builder;
    const std::uint32_t at = builder.addSampleData(2000);
    std::vector<int> samples;
    for (int i = 0; i < count; ++i) samples.push_back(builder.addSample(at, at + 2000, at + 100, at + 1900));
    std::vector<int> instruments;
    if (instrumentEach) {
        for (int sample : samples) instruments.push_back(builder.addInstrument({sample}));
    } else {
        instruments.push_back(builder.addInstrument(samples));
    }
    builder.addPreset(0, 0, instruments);
    return builder.bytes();
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SoundfontLimits,
    ::testing::Values(Limit{"4096 presets", [] { return presetsOverOneSample(4096); }, Refusal::None, {}},
                      Limit{"4097 presets", [] { return presetsOverOneSample(4097); }, Refusal::BeyondLimits,
                            "4097 presets, over the limit of 4096"},
                      Limit{"65534 presets", [] { return presetsOverOneSample(65534); }, Refusal::BeyondLimits,
                            "65534 presets, over the limit of 4096"},
                      Limit{"8192 instruments", [] { return samplesAndInstruments(8192, true); }, Refusal::None, {}},
                      Limit{"8193 instruments", [] { return samplesAndInstruments(8193, true); }, Refusal::BeyondLimits,
                            "8193 instruments, over the limit of 8192"},
                      Limit{"16384 samples", [] { return samplesAndInstruments(16384, false); }, Refusal::None, {}},
                      Limit{"16385 samples", [] { return samplesAndInstruments(16385, false); }, Refusal::BeyondLimits,
                            "16385 samples, over the limit of 16384"},
                      Limit{"32769 instrument zones",
                            [] {
                                SoundfontBuilder builder;
                                const std::uint32_t at = builder.addSampleData(200);
                                const int sample = builder.addSample(at, at + 200, at + 10, at + 190);
                                builder.addPreset(0, 0, {builder.addInstrument(std::vector<int>(32769, sample))});
                                return builder.bytes();
                            },
                            Refusal::BeyondLimits, "32769 instrument zones, over the limit of 32768"},
                      Limit{"an INFO list of 1 MiB and more",
                            [] {
                                SoundfontBuilder builder;
                                const std::uint32_t at = builder.addSampleData(200);
                                const int sample = builder.addSample(at, at + 200, at + 10, at + 190);
                                builder.addPreset(0, 0, {builder.addInstrument({sample})});
                                builder.padInfo(1 << 20);
                                return builder.bytes();
                            },
                            Refusal::BeyondLimits, "an INFO list of 1048632 bytes, over the limit of 1 MiB"}),
    [](const ::testing::TestParamInfo<Limit>& info) {
        std::string name;
        for (const char c : info.param.what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(HostileSoundfonts, HeadersSharingSamplesMakeAPartNoLargerThanTheSamples)
{
    // A thousand headers over one second of samples, each in an instrument of the preset of program 0.
    SoundfontBuilder builder;
    const std::uint32_t at = builder.addSampleData(48000);
    std::vector<int> instruments;
    for (int i = 0; i < 1000; ++i)
        instruments.push_back(
            builder.addInstrument({builder.addSample(at, at + 48000, at + 100, at + 47900, 60 + i % 12)}));
    builder.addPreset(0, 0, instruments);
    const ScratchDir dir;
    dir.write("shared.sf2", builder.bytes());
    const auto index = SoundfontIndex::open(dir.file("shared.sf2"));
    ASSERT_NE(index, nullptr);
    const SoundfontPart part = index->part(ProgramSet().set(0));
    EXPECT_EQ(part.samples(), 1000u);
    const std::uint64_t named = (48000 + 46) * 2;  // the samples named, once, with their padding
    EXPECT_LE(part.sampleBytes(), named);
    EXPECT_LE(part.size(), 2 * named);
    EXPECT_GT(namedSampleBytes(part), 900 * named);  // what a copy per header would have held

    std::unique_ptr<Synth> synth = Synth::createEmpty(kRate);
    ASSERT_NE(synth, nullptr);
    EXPECT_NE(synth->load(part), nullptr);
}

// The engine with `soundfont` for MIDI: an MP3 played right after a song is heard from the first block.
class SoundfontInEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.write("tone.mp3", fixtures::sineMp3(660, 1.0));
        m_dir.write("first.mid", fixtures::singleNoteMidi(0, 69, 0, 600));
        m_dir.write("second.mid", fixtures::singleNoteMidi(1, 69, 0, 600));
    }
    std::string soundfont(const Bytes& bytes)
    {
        m_dir.write("test.sf2", bytes);
        return m_dir.file("test.sf2");
    }
    // The level of the MP3's tone in the first block after it was handed over.
    static double mp3InFirstBlock(AudioEngine& engine)
    {
        std::vector<float> mix;
        renderInto(engine, mix, Mixer::kBlockFrames);
        return toneLevel(mix, 660, kRate, 0, Mixer::kBlockFrames);
    }

    ScratchDir m_dir;
    WorkingDirectory m_cwd{m_dir.path()};
};

TEST_F(SoundfontInEngine, OnePastTheLimitsLeavesMidiSilentAndTheMp3Heard)
{
    auto engine = manualEngine(soundfont(presetsOverOneSample(65534)));
    EngineProbe probe(*engine);
    EXPECT_EQ(engine->play("first.mid"), Ok);
    EXPECT_EQ(engine->play("tone.mp3"), Ok);
    probe.waitIdle();
    EXPECT_GT(mp3InFirstBlock(*engine), kPresent);
    EXPECT_EQ(probe.status("first.mid"), PlaybackStatus::Failed);
    EXPECT_EQ(probe.soundfontState(), SynthPool::State::Failed);
}

TEST_F(SoundfontInEngine, APartWithNoSamplesBringsTheWholeFileAndTheNextSongIsHeard)
{
    // Program 0 names an instrument without samples; program 1 plays a tone.
    SoundfontBuilder builder;
    const std::uint32_t at = builder.addSampleData(2000);
    builder.addPreset(0, 0, {builder.addInstrument({})});
    builder.addPreset(0, 1, {builder.addInstrument({builder.addSample(at, at + 2000, at + 100, at + 1900)})});
    const std::string path = soundfont(builder.bytes());
    {
        const auto index = SoundfontIndex::open(path);
        ASSERT_NE(index, nullptr);
        std::unique_ptr<Synth> synth = Synth::createEmpty(kRate);
        ASSERT_EQ(synth->load(index->part(ProgramSet().set(0))), nullptr) << "FluidSynth takes a part without samples";
    }
    auto engine = manualEngine(path);
    EngineProbe probe(*engine);
    EXPECT_EQ(engine->play("first.mid"), Ok);
    probe.waitIdle();
    renderSeconds(*engine, 0.8);
    EXPECT_EQ(probe.soundfontState(), SynthPool::State::Ready);
    EXPECT_EQ(engine->play("second.mid"), Ok);
    probe.waitIdle();
    const std::vector<float> mix = renderSeconds(*engine, 0.4);
    EXPECT_GT(toneLevel(mix, 480, kRate, framesOf(0.1), framesOf(0.2)), kPresent);  // a 100-frame period
}

TEST_F(SoundfontInEngine, ALaterSongsPartLoadsWhileAnMp3Plays)
{
    // Program 0 alone is quick to load; program 1 is in 4,095 banks, each with an instrument and a
    // sample of its own, and takes FluidSynth a while.
    SoundfontBuilder builder;
    for (int preset = 0; preset < 4096; ++preset) {
        const std::uint32_t at = builder.addSampleData(2000);
        builder.addPreset(std::max(0, preset - 1), preset == 0 ? 0 : 1,
                          {builder.addInstrument({builder.addSample(at, at + 2000, at + 100, at + 1900)})});
    }
    auto engine = manualEngine(soundfont(builder.bytes()));
    EngineProbe probe(*engine);
    EXPECT_EQ(engine->play("first.mid"), Ok);
    probe.waitIdle();
    renderSeconds(*engine, 0.1);

    EXPECT_EQ(engine->play("second.mid"), Ok);
    EXPECT_EQ(engine->play("tone.mp3"), Ok);
    // Rendered block after block, as the audio thread does, until the MP3 is heard.
    ASSERT_TRUE(probe.waitUntil(
        [&] {
            std::vector<float> mix;
            renderInto(*engine, mix, Mixer::kBlockFrames);
            return toneLevel(mix, 660, kRate, 0, Mixer::kBlockFrames) > kPresent;
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(probe.status("second.mid"), PlaybackStatus::Loading) << "the MP3 waited for the part";
    probe.waitIdle();
    const std::vector<float> mix = renderSeconds(*engine, 0.4);
    EXPECT_EQ(probe.status("second.mid"), PlaybackStatus::Sounding);
    EXPECT_GT(toneLevel(mix, 480, kRate, framesOf(0.1), framesOf(0.2)), kPresent);
}

}  // namespace
}  // namespace media::testing
