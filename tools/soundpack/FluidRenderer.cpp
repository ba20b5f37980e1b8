/*
 * Turns MIDI file bytes into stereo samples by driving FluidSynth block by block. The soundfont is
 * loaded once in the constructor and the synth is reused, while each render gets its own player.
 * Rendering runs in two phases: until the player finishes, then until the sound has died away or
 * the tail limit is reached. Since calls share the synth's state, renders on one object must not
 * overlap.
 */
#include "FluidRenderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace soundpack {
namespace {

constexpr int kBlock = 512;

// Lets unique_ptr delete the player on each way out of render, including the throws, while the
// synth it is attached to still exists.
struct PlayerDeleter {
    void operator()(fluid_player_t* player) const { delete_fluid_player(player); }
};

}  // namespace

FluidRenderer::FluidRenderer(const std::string& soundfontPath)
{
    // Offline rendering: the player must follow the samples written, not the wall clock.
    m_settings = new_fluid_settings();
    fluid_settings_setnum(m_settings, "synth.sample-rate", StereoBuffer::kRate);
    fluid_settings_setstr(m_settings, "player.timing-source", "sample");
    fluid_settings_setint(m_settings, "synth.reverb.active", 1);
    fluid_settings_setint(m_settings, "synth.chorus.active", 1);
    fluid_settings_setint(m_settings, "synth.cpu-cores", 1);
    m_synth = new_fluid_synth(m_settings);
    if (m_synth == nullptr || fluid_synth_sfload(m_synth, soundfontPath.c_str(), 1) == FLUID_FAILED) {
        // The destructor does not run when a constructor throws, so both objects are released
        // here. The synth goes first because it was created from the settings.
        if (m_synth != nullptr) delete_fluid_synth(m_synth);
        delete_fluid_settings(m_settings);
        throw std::runtime_error("cannot load the soundfont " + soundfontPath);
    }
}

FluidRenderer::~FluidRenderer()
{
    delete_fluid_synth(m_synth);
    delete_fluid_settings(m_settings);
}

StereoBuffer FluidRenderer::render(const std::vector<std::uint8_t>& smf, double maxTailSeconds)
{
    // Each file starts from a synth in its power-on state, whatever the previous one left.
    fluid_synth_system_reset(m_synth);
    std::unique_ptr<fluid_player_t, PlayerDeleter> player(new_fluid_player(m_synth));
    if (!player || fluid_player_add_mem(player.get(), smf.data(), smf.size()) != FLUID_OK ||
        fluid_player_play(player.get()) != FLUID_OK) {
        throw std::runtime_error("FluidSynth refused a song");
    }

    StereoBuffer out;
    float left[kBlock];
    float right[kBlock];
    auto renderBlock = [&] {
        if (fluid_synth_write_float(m_synth, kBlock, left, 0, 1, right, 0, 1) != FLUID_OK)
            throw std::runtime_error("FluidSynth render failed");
        out.append(left, right, kBlock);
    };

    const auto hardLimit = static_cast<std::size_t>(20 * 60 * StereoBuffer::kRate);
    // With sample timing the player advances only as blocks are rendered, so this loop is what
    // moves the song forward. The limit of 20 minutes of audio stops a file that never finishes.
    while (fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
        renderBlock();
        if (out.frames() > hardLimit) throw std::runtime_error("song never ends");
    }

    // Release and reverb tails: stop after 250 ms below -80 dBFS.
    const float quiet = static_cast<float>(std::pow(10.0, -80.0 / 20.0));
    const auto quietNeeded = static_cast<std::size_t>(0.25 * StereoBuffer::kRate);
    const auto tailLimit = static_cast<std::size_t>(maxTailSeconds * StereoBuffer::kRate);
    std::size_t quietFrames = 0;
    for (std::size_t tail = 0; tail < tailLimit && quietFrames < quietNeeded; tail += kBlock) {
        renderBlock();
        float peak = 0.0f;
        for (int i = 0; i < kBlock; ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
        // One louder block resets the count, so a brief dip between echoes does not end the tail.
        // Counting is in whole blocks: at 48 kHz, 0.25 s is 12000 frames and would take 24 of
        // them.
        quietFrames = peak < quiet ? quietFrames + kBlock : 0;
    }
    return out;
}

}  // namespace soundpack
