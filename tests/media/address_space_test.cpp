// Under an address space of 900 MB, as on a small machine or in a container, a soundfont whose INFO
// list claims a gibibyte (a sparse file of a few kilobytes on disk) leaves MIDI silent and everything
// else playing: nothing allocates what the file declares, and nothing ends the game. Under a cap just
// above what the engine has mapped, SDL's audio thread that cannot start leaves the sound off until a
// later play, and the loading thread's running out of memory leaves MIDI silent. A test program of its
// own, so that each cap holds for a fresh process.

#include "EngineHarness.h"
#include "Sanitizers.h"
#include "fixtures/Goertzel.h"
#include "fixtures/MidiFixture.h"
#include "fixtures/Mp3Fixture.h"
#include "fixtures/SoundfontFixture.h"
#include "media/MciError.h"
#include "media/midi/FluidSynthLibrary.h"
#include "media/mix/Mixer.h"
#include "media/output/SdlLibrary.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace media::testing {
namespace {

constexpr std::uint64_t kClaimed = std::uint64_t{1} << 30;
constexpr rlim_t kAddressSpace = 900ull << 20;

using test_build::kSanitized;

void put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint64_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t get32(const std::vector<unsigned char>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}

// A playable soundfont whose INFO list is a gibibyte longer than its chunks, the gap a hole in the file.
void writeClaimingSoundfont(const std::string& path)
{
    fixtures::SoundfontBuilder builder;
    const std::uint32_t at = builder.addSampleData(2000);
    builder.addPreset(0, 0, {builder.addInstrument({builder.addSample(at, at + 2000, at + 100, at + 1900)})});
    std::vector<unsigned char> bytes = builder.bytes();
    ASSERT_EQ(std::memcmp(bytes.data() + 12, "LIST", 4), 0);
    const std::size_t infoEnd = 20 + get32(bytes, 16);
    put32(bytes, 4, get32(bytes, 4) + kClaimed);
    put32(bytes, 16, get32(bytes, 16) + kClaimed);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), infoEnd, 0), static_cast<ssize_t>(infoEnd));
    const std::size_t rest = bytes.size() - infoEnd;
    ASSERT_EQ(::pwrite(fd, bytes.data() + infoEnd, rest, static_cast<off_t>(infoEnd + kClaimed)),
              static_cast<ssize_t>(rest));
    ::close(fd);
}

TEST(AddressSpace, AnInfoListClaimingAGibibyteLeavesMidiSilentAndTheRestPlaying)
{
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no cap can hold";
    const rlimit cap{kAddressSpace, kAddressSpace};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &cap), 0);

    ScratchDir dir;
    const WorkingDirectory cwd(dir.path());
    writeClaimingSoundfont(dir.file("claiming.sf2"));
    dir.write("tone.mp3", fixtures::sineMp3(660, 1.0));
    dir.write("song.mid", fixtures::singleNoteMidi(0, 69, 0, 600));

    auto engine = manualEngine(dir.file("claiming.sf2"));
    EngineProbe probe(*engine);
    EXPECT_EQ(engine->play("song.mid"), Ok);
    EXPECT_EQ(engine->play("tone.mp3"), Ok);
    probe.waitIdle();
    const std::vector<float> mix = renderSeconds(*engine, 0.3);
    EXPECT_GT(fixtures::toneLevel(mix, 660, kRate, 0, framesOf(0.2)), 0.02);
    EXPECT_EQ(probe.status("song.mid"), PlaybackStatus::Failed);
    EXPECT_EQ(probe.soundfontState(), SynthPool::State::Failed);
}

// What the process has mapped now, in bytes.
rlim_t mappedNow()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) return static_cast<rlim_t>(std::stoull(line.substr(7))) << 10;
    }
    return 0;
}

// Caps the address space at what is mapped now and `room` more, for the guard's lifetime or until lift().
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(rlim_t room)
    {
        ::getrlimit(RLIMIT_AS, &m_before);
        const rlimit cap{mappedNow() + room, m_before.rlim_max};
        m_set = ::setrlimit(RLIMIT_AS, &cap) == 0;
    }
    ~AddressSpaceCap() { lift(); }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
    bool set() const { return m_set; }
    void lift() { ::setrlimit(RLIMIT_AS, &m_before); }

private:
    rlimit m_before{};
    bool m_set = false;
};

// Too little room for a thread's stack (8 MiB), enough for what a play allocates.
constexpr rlim_t kNoRoomForAThread = 4ull << 20;

// SDL's own audio thread cannot start (SDL_OpenAudioDevice fails, with the dummy driver too), nor the
// paced stand-in's: the play is silent and the engine plays on; with room again, the next play opens
// the device.
TEST(AddressSpace, WithNoRoomForSdlsAudioThreadPlaysAreSilentAndTheNextOneOpensTheDevice)
{
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no cap can hold";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ScratchDir dir;
    const WorkingDirectory cwd(dir.path());
    dir.write("blip.mp3", fixtures::sineMp3(660, 0.2));
    EngineConfig config;
    config.outputHold = std::chrono::hours(1);  // the output opens under the cap, when told to
    config.soundfontDelay = EngineConfig::kNever;
    config.synths = 1;
    AudioEngine engine(config);
    EngineProbe probe(engine);
    ASSERT_NE(sdl(), nullptr);  // the library mapped before the cap: only the thread lacks room
    AddressSpaceCap cap(kNoRoomForAThread);
    ASSERT_TRUE(cap.set());
    engine.openOutputNow();
    EXPECT_EQ(engine.play("blip.mp3"), Ok);
    probe.waitIdle();
    EXPECT_EQ(probe.status("blip.mp3"), PlaybackStatus::Failed);
    EXPECT_EQ(probe.workerError("blip.mp3"), DeviceNotReady);
    EXPECT_FALSE(probe.outputOpen());

    cap.lift();
    EXPECT_EQ(engine.play("blip.mp3"), Ok);
    probe.waitIdle();
    EXPECT_TRUE(probe.outputOpen());
    EXPECT_EQ(probe.outputName(), "dummy");
    EXPECT_TRUE(probe.waitUntil([&] { return probe.status("blip.mp3") == PlaybackStatus::Finished; },
                                std::chrono::seconds(10)));
}

// Where the loading thread runs out of memory: its soundfont's part (the samples alone past the room
// left), or the synthesizer before it (FluidSynth mapped already, then too little room for a synthesizer:
// glib's allocation in FluidSynth's setup would abort the process).
struct LoadingCase {
    const char* name;
    std::uint32_t sampleFrames;  // of program 0's one sample
    rlim_t room;                 // above what is mapped once the engine runs
};

class LoadingOutOfMemory : public ::testing::TestWithParam<LoadingCase> {};

// MIDI is silent, the MP3 plays on, and nothing ends the process.
TEST_P(LoadingOutOfMemory, LeavesMidiSilentAndTheRestPlaying)
{
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no cap can hold";
    const LoadingCase& c = GetParam();
    ScratchDir dir;
    const WorkingDirectory cwd(dir.path());
    {
        fixtures::SoundfontBuilder builder;
        const std::uint32_t at = builder.addSampleData(c.sampleFrames);
        builder.addPreset(0, 0,
                          {builder.addInstrument({builder.addSample(at, at + c.sampleFrames, at + 100, at + 1900)})});
        dir.write("part.sf2", builder.bytes());
    }
    dir.write("tone.mp3", fixtures::sineMp3(660, 1.0));
    dir.write("song.mid", fixtures::singleNoteMidi(0, 69, 0, 600));
    EngineConfig config = manualConfig(dir.file("part.sf2"));
    config.soundfontDelay = EngineConfig::kNever;
    AudioEngine engine(config);
    EngineProbe probe(engine);
    probe.waitIdle();  // the worker and the loading thread run, with their stacks
    ASSERT_NE(fluidSynth(), nullptr);
    malloc_trim(0);
    AddressSpaceCap cap(c.room);
    ASSERT_TRUE(cap.set());
    EXPECT_EQ(engine.play("song.mid"), Ok);
    EXPECT_EQ(engine.play("tone.mp3"), Ok);
    probe.waitIdle();
    const std::vector<float> mix = renderSeconds(engine, 0.3);
    EXPECT_GT(fixtures::toneLevel(mix, 660, kRate, 0, framesOf(0.2)), 0.02);
    EXPECT_EQ(probe.status("song.mid"), PlaybackStatus::Failed);
    EXPECT_EQ(probe.soundfontState(), SynthPool::State::Failed);
}

INSTANTIATE_TEST_SUITE_P(AddressSpace, LoadingOutOfMemory,
                         ::testing::Values(LoadingCase{"SamplesPastTheRoomLeft", 24u << 20, 24ull << 20},
                                           LoadingCase{"NoRoomForASynthesizer", 2000, 2ull << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace media::testing
