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

// One row of the table: the name is only a view, so it relies on the inventory's text outliving
// it, and both bounds on the running time are inclusive.
struct PackFile {
    std::string_view name;
    Kind kind;
    double minSeconds;
    double maxSeconds;
};

// GoogleTest finds this by argument-dependent lookup and shows the file's name in failure messages
// instead of the raw bytes of the struct.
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

// A file that cannot be opened yields an empty vector rather than an error, so callers notice a
// missing file by its size or by the parser's exception.
std::vector<unsigned char> readAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class PackFiles : public ::testing::TestWithParam<PackFile> {};

TEST_P(PackFiles, StartsAsItsKind)
{
    const PackFile& file = GetParam();
    const auto bytes = readAll(packPath(file.name));
    // An assertion rather than an expectation, because the MIDI branch reads four bytes without a
    // further check.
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
        // Stops here on a zero rate, which would otherwise be the divisor on the next line.
        ASSERT_GT(mp3.rate, 0);
        seconds = double(mp3.frames) / double(mp3.rate);
    }
    EXPECT_GE(seconds, file.minSeconds) << file.name;
    EXPECT_LE(seconds, file.maxSeconds) << file.name;
}

// Picks the table's rows of one kind, in table order, so that each kind-specific suite is
// instantiated with the files its checks can read.
std::vector<PackFile> filesOfKind(Kind kind)
{
    std::vector<PackFile> files;
    std::copy_if(std::begin(kPack), std::end(kPack), std::back_inserter(files),
                 [kind](const PackFile& file) { return file.kind == kind; });
    return files;
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so "a.mp3"
// becomes "a_mp3". Names must also stay unique within a suite: two files differing only in
// punctuation would collide.
std::string testName(const ::testing::TestParamInfo<PackFile>& info)
{
    std::string name(info.param.name);
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// A fixture of its own, since a TEST_P runs for every parameter its fixture is instantiated with,
// and these checks would fail on MIDI files.
class PackMp3Files : public ::testing::TestWithParam<PackFile> {};

TEST_P(PackMp3Files, IsStereo44100WithExactLengthAndSoundsThroughout)
{
    const PackFile& file = GetParam();
    const Mp3Summary mp3 = decodeMp3(packPath(file.name).string());
    EXPECT_EQ(mp3.rate, 44100);
    EXPECT_EQ(mp3.channels, 2);
    // An unknown length is stored as -1 and so fails here as well.
    EXPECT_EQ(mp3.taggedFrames, static_cast<long long>(mp3.frames)) << "decoded length differs from the tag";
    EXPECT_EQ(mp3.fullScaleSamples, 0u) << "clipped";
    EXPECT_GT(mp3.peakDb, -12.0) << "far too quiet";
    EXPECT_GT(mp3.rmsDb, -30.0);
    // Files shorter than 0.625 s keep the default of -200 and would fail, so a very short sound
    // cannot join the MP3 rows without changing this check.
    EXPECT_GT(mp3.quietestHalfSecondDb, -50.0) << "a silent stretch";
}

class PackMidiFiles : public ::testing::TestWithParam<PackFile> {};

TEST_P(PackMidiFiles, PlaysNotesThatAllEnd)
{
    const PackFile& file = GetParam();
    const auto bytes = readAll(packPath(file.name));
    const SmfSummary midi = readSmf({bytes.begin(), bytes.end()});
    EXPECT_EQ(midi.format, 1);
    EXPECT_GT(midi.noteOns, 8);
    EXPECT_EQ(midi.unreleasedNotes, 0) << "a note that never ends would hang on";
    EXPECT_GE(midi.tempoChanges, 1);
}

// Compares sorted lists instead of sets, so a name entered twice in the table fails just as a
// missing one does. A new inventory file therefore needs its row in kPack.
TEST(PackInventory, TheTableAboveCoversEveryFileOfTheInventoryOnce)
{
    std::vector<std::string_view> tabled;
    for (const PackFile& file : kPack) tabled.push_back(file.name);
    std::vector<std::string_view> inventory(sound::kInventory.begin(), sound::kInventory.end());
    std::sort(tabled.begin(), tabled.end());
    std::sort(inventory.begin(), inventory.end());
    EXPECT_EQ(tabled, inventory);
}

// The general suite takes the whole table, while the two after it take only the rows of their
// kind.
INSTANTIATE_TEST_SUITE_P(Pack, PackFiles, ::testing::ValuesIn(kPack), testName);
INSTANTIATE_TEST_SUITE_P(Pack, PackMp3Files, ::testing::ValuesIn(filesOfKind(Kind::Mp3)), testName);
INSTANTIATE_TEST_SUITE_P(Pack, PackMidiFiles, ::testing::ValuesIn(filesOfKind(Kind::Midi)), testName);

TEST(PackLoops, LoopedTunesEndFadedOutSoTheRestartIsClean)
{
    for (std::string_view name : {sound::kNormalMusic, sound::kStrongMusic}) {
        const Mp3Summary mp3 = decodeMp3(packPath(name).string());
        EXPECT_LT(mp3.lastTenMsPeakDb, -30.0) << name;
        // Guards the check above, which a wholly silent file would pass.
        EXPECT_GT(mp3.rmsDb, -30.0) << name;
    }
}

// Counts the bursts of a loudness envelope (in windows of `windowMs`) that rise within 12 dB of
// the loudest and are separated by dips at least 15 dB below it.
int countBursts(const std::vector<float>& samples, int rate, int windowMs)
{
    // Samples per window: 441 for 10 ms at 44100 Hz, 2205 for 50 ms. A remainder shorter than a
    // window at the end is not measured.
    const std::size_t hop = std::size_t(rate) * std::size_t(windowMs) / 1000;
    std::vector<double> levels;
    for (std::size_t at = 0; at + hop <= samples.size(); at += hop) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + hop; ++i) sum += double(samples[i]) * samples[i];
        // The small addend keeps the logarithm finite and puts digital silence at -120 dB.
        levels.push_back(10.0 * std::log10(sum / double(hop) + 1e-12));
    }
    const double top = *std::max_element(levels.begin(), levels.end());
    int bursts = 0;
    bool inside = false;
    for (double level : levels) {
        // Two thresholds keep a level wavering around one of them from counting twice. With the
        // top at -10 dB a burst starts above -22 and ends below -25, so the levels -10, -20, -24,
        // -30, -12 make two bursts: -24 does not end the first, -30 does.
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
    EXPECT_EQ(countBursts(laugh.left, int(laugh.rate), 10), 3) << "w-a h-a h-a";
    const Mp3Summary cheer = decodeMp3(packPath(sound::kCheer).string());
    // Windows long enough to average the single claps out.
    EXPECT_EQ(countBursts(cheer.left, int(cheer.rate), 50), 1) << "a crowd's cheer swells once and dies away";
}

// The roulette's cues: short, at most as loud as the effects, each in its channel, and their pitches in the
// order of the hands they name (low グー, middle チョキ, high パー).
double levelDb(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float x : samples) sum += double(x) * x;
    // Ten times the logarithm of the mean square equals twenty times that of its root, so no
    // square root is taken. An empty list divides by 1 and gives -120 dB.
    return 10.0 * std::log10(sum / double(std::max<std::size_t>(samples.size(), 1)) + 1e-12);
}

// The tone's frequency, from the crossings of zero upwards over the louder half of the cue.
double pitchOf(const std::vector<float>& samples, long rate)
{
    const std::size_t end = samples.size() / 2;
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 1; i < end; ++i) {
        // Strictly below zero before and at or above it now, so a run of zero samples counts as
        // one crossing.
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            if (crossings++ == 0) first = i;
            last = i;
        }
    }
    // There is one period fewer than crossings: upward crossings at samples 100, 200 and 300 at
    // 44100 Hz give 2 * 44100 / 200 = 441 Hz. With fewer than two there is no distance to divide
    // by, and the result is 0.
    return crossings > 1 ? double(crossings - 1) * double(rate) / double(last - first) : 0.0;
}

TEST(PackCues, AreShortQuietOnTheirSideAndRiseWithTheHand)
{
    // The loops below index up to 2 * 3 + 2 = 8, so a shorter list must stop the test here.
    ASSERT_EQ(sound::kCues.size(), 9u);
    const Mp3Summary cheer = decodeMp3(packPath(sound::kCheer).string());
    const Mp3Summary laugh = decodeMp3(packPath(sound::kLaugh).string());
    // The louder of the two effects sets the ceiling, taken separately for RMS and peak, so the
    // two limits may come from different files.
    const double loudestEffectRms = std::max(cheer.rmsDb, laugh.rmsDb);
    const double loudestEffectPeak = std::max(cheer.peakDb, laugh.peakDb);
    for (std::size_t side = 0; side < 3; ++side) {
        // Starts afresh for each side, so pitches are compared only among the three hands of one
        // side. The first hand merely needs a pitch above 0, which also fails a cue where none was
        // found.
        double lastPitch = 0.0;
        for (std::size_t hand = 0; hand < 3; ++hand) {
            // The list is grouped by side, then by hand: side 1, hand 2 is entry 5.
            const std::string_view name = sound::kCues[side * 3 + hand];
            const Mp3Summary cue = decodeMp3(packPath(name).string());
            EXPECT_EQ(cue.rate, 44100) << name;
            EXPECT_EQ(cue.channels, 2) << name;
            EXPECT_EQ(cue.taggedFrames, static_cast<long long>(cue.frames)) << name;
            const double ms = 1000.0 * double(cue.frames) / double(cue.rate);
            EXPECT_GE(ms, 60.0) << name;
            EXPECT_LE(ms, 80.0) << name << ": a roulette steps every 130 ms at its fastest";
            EXPECT_LE(cue.peakDb, loudestEffectPeak) << name;
            EXPECT_LE(cue.rmsDb, loudestEffectRms - 3.0) << name << ": never louder than the effects";
            EXPECT_GT(cue.peakDb, -20.0) << name << ": heard over the music";
            // Measured against the cue's own peak, so a cue peaking at -10 dB must end below -30.
            EXPECT_LT(cue.lastTenMsPeakDb, cue.peakDb - 20.0) << name << ": it ends faded, so a cut does not click";
            const double left = levelDb(cue.left), right = levelDb(cue.right);
            // In the order of their list: the middle, the left alone, the right alone.
            const double leaning[] = {0.0, left - right, right - left};
            if (side == 0) {
                EXPECT_NEAR(left, right, 0.5) << name;
            } else {
                // A silent channel measures -120 dB instead of minus infinity, so the difference
                // stays a finite number: -20 against -120 gives 100.
                EXPECT_GT(leaning[side], 40.0) << name << ": one channel alone";
            }
            // The right-hand cues have next to nothing in the left channel, so their pitch is read
            // from the right one.
            const double pitch = pitchOf(side == 2 ? cue.right : cue.left, cue.rate);
            // A ratio, not a fixed distance: after 300 Hz the next hand must lie above 420 Hz.
            EXPECT_GT(pitch, lastPitch * 1.4) << name << ": clearly above the hand before";
            lastPitch = pitch;
        }
    }
}

// Keeps the two lists apart, since a cue entered in the inventory would also need a row in kPack
// and would then be held to the checks for its kind.
TEST(PackCues, AreNoneOfTheInventorysFiles)
{
    for (std::string_view cue : sound::kCues)
        EXPECT_EQ(std::find(sound::kInventory.begin(), sound::kInventory.end(), cue), sound::kInventory.end()) << cue;
}

}  // namespace
