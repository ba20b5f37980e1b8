#pragma once

#include "StereoBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace soundpack {

// Renders Standard MIDI Files to PCM with FluidSynth and a General MIDI soundfont, offline.
class FluidRenderer {
public:
    // Throws if the soundfont cannot be loaded.
    explicit FluidRenderer(const std::string& soundfontPath);
    ~FluidRenderer();
    FluidRenderer(const FluidRenderer&) = delete;
    FluidRenderer& operator=(const FluidRenderer&) = delete;

    // Plays the whole file, then keeps rendering until the release and reverb tails have died
    // away (or `maxTailSeconds` have passed).
    StereoBuffer render(const std::vector<std::uint8_t>& smf, double maxTailSeconds);

private:
    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
};

}  // namespace soundpack
