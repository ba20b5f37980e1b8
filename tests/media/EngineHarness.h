#pragma once
// Shared by the engine tests: a scratch folder, a working-directory switch, and an engine on the manual
// output whose mix the test renders itself, sample by sample.

#include "media/engine/AudioEngine.h"
#include "testing/EngineProbe.h"
#include "testing/ManualOutput.h"

#include <memory>
#include <string>
#include <vector>

namespace media::testing {

constexpr int kRate = 48000;

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    void write(const std::string& name, const std::vector<unsigned char>& bytes) const;
    std::vector<std::string> listing() const;  // "name size mtime" per entry, sorted

private:
    std::string m_path;
};

// Changes the process's working directory for the guard's lifetime.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::string m_previous;
};

EngineConfig manualConfig(std::string soundfont = {});
std::unique_ptr<AudioEngine> manualEngine(std::string soundfont = {});

// Renders `frames` more frames of the mix and appends them to `mix`.
void renderInto(AudioEngine& engine, std::vector<float>& mix, std::size_t frames);
std::vector<float> renderSeconds(AudioEngine& engine, double seconds);
std::size_t framesOf(double seconds);

}  // namespace media::testing
