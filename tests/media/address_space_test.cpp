// Under an address space of 900 MB, as on a small machine or in a container, a soundfont whose INFO
// list claims a gibibyte (a sparse file of a few kilobytes on disk) leaves MIDI silent and everything
// else playing: nothing allocates what the file declares, and nothing ends the game. A test program of
// its own, so that the cap holds for a fresh process.

#include "EngineHarness.h"
#include "fixtures/Goertzel.h"
#include "fixtures/MidiFixture.h"
#include "fixtures/Mp3Fixture.h"
#include "fixtures/SoundfontFixture.h"
#include "media/MciError.h"
#include "media/mix/Mixer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace media::testing {
namespace {

constexpr std::uint64_t kClaimed = std::uint64_t{1} << 30;
constexpr rlim_t kAddressSpace = 900ull << 20;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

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

}  // namespace
}  // namespace media::testing
