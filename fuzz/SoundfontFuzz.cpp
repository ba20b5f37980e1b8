// libFuzzer target for the soundfont reader: every input is a soundfont file. It is indexed, taken
// apart for a few sets of programs, each part is loaded into a synthesizer, and a note of every program
// it holds is rendered for a moment. A crash, a hang, a sanitizer report or an allocation past the
// fuzzer's limit is a finding.

#include "media/midi/FluidSynthLibrary.h"
#include "media/midi/Synth.h"
#include "media/soundfont/SoundfontIndex.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr int kRate = 48000;

// A file that exists only in memory, named through /proc so that the reader opens it as any other.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : m_fd(::memfd_create("soundfont", MFD_CLOEXEC))
    {
        for (std::size_t done = 0; m_fd >= 0 && done < size;) {
            const ssize_t wrote = ::write(m_fd, data + done, size - done);
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
    }
    ~MemoryFile()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    std::string path() const { return "/proc/self/fd/" + std::to_string(m_fd); }
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd;
};

void renderPart(const media::SoundfontPart& part, const media::ProgramSet& programs)
{
    std::unique_ptr<media::Synth> synth = media::Synth::createEmpty(kRate);
    if (!synth || synth->load(part) == nullptr) return;
    const media::FluidSynthLibrary& fluid = synth->fluid();
    std::array<float, 2 * 256> buffer{};
    for (int program = 0; program < 128; ++program) {
        if (!programs.test(static_cast<std::size_t>(program))) continue;
        fluid.fluid_synth_program_change(synth->get(), 0, program);
        fluid.fluid_synth_noteon(synth->get(), 0, 60, 100);
        fluid.fluid_synth_write_float(synth->get(), 256, buffer.data(), 0, 2, buffer.data(), 1, 2);
        for (const float sample : buffer) {
            if (std::isnan(sample)) __builtin_trap();
        }
        fluid.fluid_synth_noteoff(synth->get(), 0, 60);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    media::silenceSynthLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const MemoryFile file(data, size);
    if (!file.ok()) return 0;
    media::SoundfontIndex::Refusal refusal = media::SoundfontIndex::Refusal::None;
    std::string reason;
    const std::unique_ptr<media::SoundfontIndex> index = media::SoundfontIndex::open(file.path(), &refusal, &reason);
    if ((index == nullptr) == reason.empty()) __builtin_trap();  // a refusal says why, and only a refusal
    if (!index) return 0;
    // Program 0 alone, as for a song that changes none; a few more; and all of them.
    media::ProgramSet few;
    for (std::size_t i = 0; i < 3 && i < size; ++i) few.set(data[size - 1 - i] % 128);
    for (const media::ProgramSet& programs : {media::ProgramSet().set(0), few, media::ProgramSet().set()}) {
        const media::SoundfontPart part = index->part(programs);
        if (part.size() > size + (std::uint64_t{1} << 20)) __builtin_trap();  // a part costs no more than the file
        if (part.presets() > 0) renderPart(part, programs);
    }
    return 0;
}
