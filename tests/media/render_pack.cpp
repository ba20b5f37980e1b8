// Renders every file of the sound pack through the real engine on the manual output, each in an engine
// of its own until it has finished, and then all of them at once for ten seconds, and writes each mix as
// raw 32-bit floats (stereo, 48 kHz) to OUTPUT-FOLDER/<file name>.f32 and OUTPUT-FOLDER/all.f32. Two
// builds that render the same bytes make the same sound: compare the files' checksums. Run by hand.
// usage: media_render_pack OUTPUT-FOLDER [SOUND-FOLDER]

#include "EngineHarness.h"
#include "media/MciError.h"
#include "media/mix/Mixer.h"
#include "sound/Inventory.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace media::testing;

// A song that has not finished by then is cut here: the longest in the pack is well under it.
constexpr double kLimitSeconds = 300.0;
constexpr double kTogetherSeconds = 10.0;

bool writeFloats(const std::filesystem::path& path, const std::vector<float>& mix)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(mix.data()), static_cast<std::streamsize>(mix.size() * sizeof(float)));
    return static_cast<bool>(out);
}

std::vector<float> renderAlone(const std::string& name)
{
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    if (engine->play(name) != media::Ok) return {};
    probe.waitIdle();
    std::vector<float> mix;
    while (probe.status(name) != media::PlaybackStatus::Finished && mix.size() / 2 < framesOf(kLimitSeconds)) {
        if (probe.status(name) == media::PlaybackStatus::Failed) return {};
        renderInto(*engine, mix, media::Mixer::kBlockFrames);
    }
    return mix;
}

std::vector<float> renderTogether()
{
    auto engine = manualEngine();
    EngineProbe probe(*engine);
    for (const std::string_view name : sound::kInventory) engine->play(std::string(name));
    probe.waitIdle();
    return renderSeconds(*engine, kTogetherSeconds);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER [SOUND-FOLDER]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path output = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(output);
    const WorkingDirectory sounds(argc == 3 ? argv[2] : TAMAROKU_SOUND_DIR);
    int failed = 0;
    for (const std::string_view name : sound::kInventory) {
        const std::vector<float> mix = renderAlone(std::string(name));
        const bool written = !mix.empty() && writeFloats(output / (std::string(name) + ".f32"), mix);
        std::printf("%-32s %s %zu frames\n", std::string(name).c_str(), written ? "rendered" : "FAILED",
                    mix.size() / 2);
        failed += written ? 0 : 1;
    }
    const bool together = writeFloats(output / "all.f32", renderTogether());
    std::printf("%-32s %s\n", "all", together ? "rendered" : "FAILED");
    return failed == 0 && together ? 0 : 1;
}
