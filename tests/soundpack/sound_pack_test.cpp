// The built sound pack holds every file the game names, each of the kind its extension says,
// as long as its role needs (the two looped tunes to a tenth of a second) and actually sounding.
#include "Mp3Summary.h"
#include "SmfSummary.h"
#include "sound/Inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Kind { Mp3, Midi };

// One row of the table below, and the parameter of the tests that run once for each file. Both
// time limits are inclusive.
struct PackFile {
    std::string_view name;
    Kind kind;
    double minSeconds;
    double maxSeconds;
};

// GoogleTest finds this by its name and parameters and uses it to show a row by its file name in
// messages instead of as raw bytes.
void PrintTo(const PackFile& file, std::ostream* out) { *out << file.name; }

// Every file of the game with the running time its role allows.
const PackFile kPack[] = {
    {sound::kOpeningMusic, Kind::Mp3, 20.0, 40.0}, {sound::kNormalMusic, Kind::Mp3, 46.9, 47.1},
    {sound::kStrongMusic, Kind::Mp3, 59.9, 60.1},  {sound::kStrongestMusic, Kind::Midi, 45.0, 60.0},
    {sound::kCheer, Kind::Mp3, 1.5, 2.5},          {sound::kLaugh, Kind::Mp3, 1.0, 2.0},
    {sound::kDefeat, Kind::Mp3, 2.0, 4.0},         {sound::kNormalVictory, Kind::Midi, 3.0, 6.0},
    {sound::kStrongVictory, Kind::Midi, 3.0, 7.0}, {sound::kEndingMusic, Kind::Midi, 40.0, 90.0},
};

std::filesystem::path packPath(std::string_view name) { return std::filesystem::path(TAMAROKU_SOUND_DIR) / name; }

// A missing file gives an empty vector and no error, which the tests notice through the size check
// or the missing header.
std::vector<unsigned char> readAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Each list of files needs a fixture class of its own, since a parameterised test runs for all the
// values its class is instantiated with.
class PackFiles : public ::testing::TestWithParam<PackFile> {};

TEST_P(PackFiles, StartsAsItsKind)
{
    const PackFile& file = GetParam();
    const auto bytes = readAll(packPath(file.name));
    // Also makes sure that the first four bytes, read below for a MIDI file, exist.
    ASSERT_GE(bytes.size(), 128u) << file.name << " is missing or tiny";
    if (file.kind == Kind::Midi) {
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MThd");
    } else {
        bool hasLengthTag = false;
        EXPECT_TRUE(startsWithTaggedMpegFrame(bytes, hasLengthTag)) << "no MPEG frame header at the start";
        EXPECT_TRUE(hasLengthTag) << "the first frame carries no Xing/Info length tag";
    }
}

TEST_P(PackFiles, LastsAsLongAsItsRoleNeeds)
{
    const PackFile& file = GetParam();
    double seconds = 0.0;
    if (file.kind == Kind::Midi) {
        const auto bytes = readAll(packPath(file.name));
        seconds = readSmf({bytes.begin(), bytes.end()}).seconds;
    } else {
        const Mp3Summary mp3 = decodeMp3(packPath(file.name).string());
        // Stops before the division by the rate.
        ASSERT_GT(mp3.rate, 0);
        seconds = double(mp3.frames) / double(mp3.rate);
    }
    EXPECT_GE(seconds, file.minSeconds) << file.name;
    EXPECT_LE(seconds, file.maxSeconds) << file.name;
}

std::vector<PackFile> filesOfKind(Kind kind)
{
    std::vector<PackFile> files;
    std::copy_if(std::begin(kPack), std::end(kPack), std::back_inserter(files),
                 [kind](const PackFile& file) { return file.kind == kind; });
    return files;
}

// GoogleTest accepts letters, digits and underscores in these names, so "a-b.mp3" becomes
// "a_b_mp3". Names must stay different after the replacement, or the suite cannot be registered.
std::string testName(const ::testing::TestParamInfo<PackFile>& info)
{
    std::string name(info.param.name);
    // The cast matters because isalnum is undefined for negative values, which a plain char may
    // hold.
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

class PackMp3Files : public ::testing::TestWithParam<PackFile> {};

TEST_P(PackMp3Files, IsStereo44100WithExactLengthAndSoundsThroughout)
{
    const PackFile& file = GetParam();
    const Mp3Summary mp3 = decodeMp3(packPath(file.name).string());
    EXPECT_EQ(mp3.rate, 44100);
    EXPECT_EQ(mp3.channels, 2);
    // Decoding removes the encoder's padding, so both numbers count the same frames and must agree
    // exactly.
    EXPECT_EQ(mp3.taggedFrames, static_cast<long long>(mp3.frames)) << "decoded length differs from the tag";
    EXPECT_EQ(mp3.fullScaleSamples, 0u) << "clipped";
    EXPECT_GT(mp3.peakDb, -12.0) << "far too quiet";
    EXPECT_GT(mp3.rmsDb, -30.0);
    // The average level above could still hide a gap in an otherwise loud file; this value is
    // taken from the quietest window.
    EXPECT_GT(mp3.quietestHalfSecondDb, -50.0) << "a silent stretch";
}

class PackMidiFiles : public ::testing::TestWithParam<PackFile> {};

TEST_P(PackMidiFiles, PlaysNotesThatAllEnd)
{
    const PackFile& file = GetParam();
    const auto bytes = readAll(packPath(file.name));
    const SmfSummary midi = readSmf({bytes.begin(), bytes.end()});
    EXPECT_EQ(midi.format, 1);
    // Rules out a file that is well formed and long enough but next to empty.
    EXPECT_GT(midi.noteOns, 8);
    EXPECT_EQ(midi.unreleasedNotes, 0) << "a note that never ends would hang on";
    EXPECT_GE(midi.tempoChanges, 1);
}

TEST(PackInventory, TheTableAboveCoversEveryFileOfTheInventoryOnce)
{
    std::vector<std::string_view> tabled;
    for (const PackFile& file : kPack) tabled.push_back(file.name);
    std::vector<std::string_view> inventory(sound::kInventory.begin(), sound::kInventory.end());
    // Both lists are sorted because their order does not matter. Duplicates are kept, so a file
    // that is listed twice, missing or unknown to the inventory makes them differ.
    std::sort(tabled.begin(), tabled.end());
    std::sort(inventory.begin(), inventory.end());
    EXPECT_EQ(tabled, inventory);
}

INSTANTIATE_TEST_SUITE_P(Pack, PackFiles, ::testing::ValuesIn(kPack), testName);
INSTANTIATE_TEST_SUITE_P(Pack, PackMp3Files, ::testing::ValuesIn(filesOfKind(Kind::Mp3)), testName);
INSTANTIATE_TEST_SUITE_P(Pack, PackMidiFiles, ::testing::ValuesIn(filesOfKind(Kind::Midi)), testName);

TEST(PackLoops, LoopedTunesEndFadedOutSoTheRestartIsClean)
{
    for (std::string_view name : {sound::kNormalMusic, sound::kStrongMusic}) {
        const Mp3Summary mp3 = decodeMp3(packPath(name).string());
        // -30 dB is about 3 % of full scale, or a sample value near 1036, so the jump back to the
        // start makes no loud click.
        EXPECT_LT(mp3.lastTenMsPeakDb, -30.0) << name;
        // Without this a tune that is quiet from start to end would pass the check above.
        EXPECT_GT(mp3.rmsDb, -30.0) << name;
    }
}

// Counts the bursts of a loudness envelope (in windows of `windowMs`) that rise within 12 dB of
// the loudest and are separated by dips at least 15 dB below it.
int countBursts(const std::vector<float>& samples, int rate, int windowMs)
{
    // At 44100 Hz a window of 10 ms is 441 samples. An incomplete window at the end is left out.
    const std::size_t hop = std::size_t(rate) * std::size_t(windowMs) / 1000;
    std::vector<double> levels;
    for (std::size_t at = 0; at + hop <= samples.size(); at += hop) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + hop; ++i) sum += double(samples[i]) * samples[i];
        // The mean of squares is a power, hence the factor 10 and not 20. The small addend keeps
        // silence at -120 dB instead of minus infinity.
        levels.push_back(10.0 * std::log10(sum / double(hop) + 1e-12));
    }
    const double top = *std::max_element(levels.begin(), levels.end());
    int bursts = 0;
    bool inside = false;
    for (double level : levels) {
        // Two thresholds keep a wavering level from counting twice. For levels of -6, -19, -8, -25
        // and -10 dB the loudest is -6, so a burst starts above -18 and ends below -21: -19 does
        // not end the first, -25 does, and -10 starts the second, which makes two.
        if (!inside && level > top - 12.0) {
            ++bursts;
            inside = true;
        } else if (inside && level < top - 15.0) {
            inside = false;
        }
    }
    return bursts;
}

TEST(PackEffects, LaughHasThreeSyllablesAndCheerIsOneSwell)
{
    const Mp3Summary laugh = decodeMp3(packPath(sound::kLaugh).string());
    // Windows of 10 ms are short enough to show the dips between the syllables.
    EXPECT_EQ(countBursts(laugh.left, int(laugh.rate), 10), 3) << "w-a h-a h-a";
    const Mp3Summary cheer = decodeMp3(packPath(sound::kCheer).string());
    // Windows long enough to average the single claps out.
    EXPECT_EQ(countBursts(cheer.left, int(cheer.rate), 50), 1) << "a crowd's cheer swells once and dies away";
}

}  // namespace
