/*
 * Gives the engine tests a throwaway folder, a temporary change of working directory and an engine
 * whose mix is pulled by hand. A WorkingDirectory inside a ScratchDir has to be made after it, so
 * that it is destroyed first and the process has left the folder before its removal. renderSeconds
 * converts its length with framesOf and collects the sound through renderInto, which appends to
 * the mix it is given.
 */
#include "EngineHarness.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "fixtures/Mp3Fixture.h"

namespace media::testing {

ScratchDir::ScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tamaroku-media-XXXXXX").string();
    // mkdtemp writes the final name over the X's in this buffer, so m_path is set only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    // A test may have taken the owner's rights from the folder, which would block its removal. The
    // error codes keep the destructor from throwing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(m_path, ignored);
}

void ScratchDir::write(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    fixtures::writeFile(file(name), bytes);
}

std::vector<std::string> ScratchDir::listing() const
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path)) {
        std::error_code ec;
        const auto size = entry.is_regular_file(ec) ? entry.file_size(ec) : 0;
        const auto time = std::filesystem::last_write_time(entry.path(), ec).time_since_epoch().count();
        entries.push_back(entry.path().string() + " " + std::to_string(size) + " " + std::to_string(time));
    }
    // The iterator's order is unspecified; sorting makes two listings comparable.
    std::sort(entries.begin(), entries.end());
    return entries;
}

WorkingDirectory::WorkingDirectory(const std::string& path)
{
    std::array<char, PATH_MAX> cwd{};
    if (::getcwd(cwd.data(), cwd.size()) == nullptr) throw std::runtime_error("getcwd failed");
    m_previous = cwd.data();
    if (::chdir(path.c_str()) != 0) throw std::runtime_error("chdir failed: " + path);
}

WorkingDirectory::~WorkingDirectory() { static_cast<void>(::chdir(m_previous.c_str())); }

EngineConfig manualConfig(std::string soundfont)
{
    EngineConfig config;
    config.madeOutput = manualOutput();
    config.sampleRate = kRate;
    config.soundfont = std::move(soundfont);
    config.synths = 2;
    return config;
}

std::unique_ptr<AudioEngine> manualEngine(std::string soundfont)
{
    return std::make_unique<AudioEngine>(manualConfig(std::move(soundfont)));
}

void renderInto(AudioEngine& engine, std::vector<float>& mix, std::size_t frames)
{
    const std::size_t at = mix.size();
    mix.resize(at + 2 * frames);
    // Two floats per frame: 100 frames append 200. The pointer is taken after the resize, which
    // may move the buffer.
    EngineProbe(engine).render(mix.data() + at, frames);
}

std::vector<float> renderSeconds(AudioEngine& engine, double seconds)
{
    std::vector<float> mix;
    renderInto(engine, mix, framesOf(seconds));
    return mix;
}

std::size_t framesOf(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

}  // namespace media::testing
