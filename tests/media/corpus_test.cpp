// Every file of the committed corpus of malformed MP3 and MIDI files (and any input the fuzzer kept)
// goes through the real engine: refused ones stay silent, none disturbs a good file playing alongside.

#include "EngineHarness.h"
#include "fixtures/Goertzel.h"
#include "fixtures/Mp3Fixture.h"
#include "media/MciError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace media::testing {
namespace {

// Plays each corpus file next to a known 660 Hz tone and judges it by what the mix then holds.
// Both tests take a sorted file list and run it through one manually rendered engine, closing both
// sounds after each round so that the next starts the tone from its beginning. Refused files must
// leave the mix identical to the tone alone, while kept fuzzer inputs may sound but must leave the
// tone audible.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> files;
    // A folder that can't be opened yields an empty list instead of an exception, and the callers'
    // minimum counts then fail the test.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && kindOf(entry.path().string()) != SoundKind::Unknown)
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class MalformedCorpus : public ::testing::Test {
protected:
    // Two seconds outlast the longest rendering, 1.5 s, so the tone never ends inside a
    // measurement.
    void SetUp() override { m_dir.write("good.mp3", fixtures::sineMp3(660, 2.0)); }

    std::vector<float> goodAlone(double seconds)
    {
        auto engine = manualEngine();
        EngineProbe probe(*engine);
        engine->play(m_dir.file("good.mp3"));
        probe.waitIdle();
        return renderSeconds(*engine, seconds);
    }

    ScratchDir m_dir;
};

TEST_F(MalformedCorpus, RefusedFilesAreSilentAndLeaveTheMixAlone)
{
    const std::vector<std::string> files = filesIn(TAMAROKU_MEDIA_CORPUS "/refused");
    ASSERT_GE(files.size(), 30u);
    const std::vector<float> reference = goodAlone(0.5);
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        engine->play(m_dir.file("good.mp3"));
        const int code = engine->play(file);
        // Ok is allowed because play can return before the worker has read the file; the status
        // after waitIdle shows the refusal.
        EXPECT_TRUE(code == Ok || code == UnplayableFile) << code;
        probe.waitIdle();
        const PlaybackStatus status = probe.status(file);
        EXPECT_TRUE(status == PlaybackStatus::Failed || status == PlaybackStatus::NotOpen) << static_cast<int>(status);
        // Exact equality, sample for sample: even a faint trace of the refused file fails.
        EXPECT_EQ(renderSeconds(*engine, 0.5), reference);
        engine->close(m_dir.file("good.mp3"));
        engine->close(file);
        renderSeconds(*engine, 0.05);  // past the close fade
    }
}

TEST_F(MalformedCorpus, KeptFuzzerInputsNeverBreakTheMix)
{
    const std::vector<std::string> files = filesIn(TAMAROKU_MEDIA_CORPUS "/survive");
    ASSERT_GE(files.size(), 10u);
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        engine->play(m_dir.file("good.mp3"));
        engine->play(file);
        probe.waitIdle();
        const std::vector<float> mix = renderSeconds(*engine, 1.5);
        bool finite = true;
        // One flag for the whole mix gives a single failure per file, not one per bad sample.
        for (const float sample : mix) finite = finite && std::isfinite(sample) && std::fabs(sample) <= 1.0f;
        EXPECT_TRUE(finite);
        EXPECT_GT(fixtures::toneLevel(mix, 660, kRate, framesOf(0.1), framesOf(1.2)), 0.05);
        engine->close(m_dir.file("good.mp3"));
        engine->close(file);
        renderSeconds(*engine, 0.05);
    }
}

}  // namespace
}  // namespace media::testing
