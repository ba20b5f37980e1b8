/*
 * Renders a mix of MP3s and MIDI songs with mpg123 and FluidSynth called directly. The constructor
 * gives each MP3 a decoder and each song its own synthesizer and player, so that rendering only
 * pulls samples. Each call adds one block from every source into the output, continuing where the
 * last call stopped, with one scratch buffer shared by all sources.
 */
#include "BareRender.h"

#include "media/midi/Synth.h"

#include <fluidsynth.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>

BareRender::BareRender(const std::vector<std::vector<unsigned char>>& mp3s,
                       const std::vector<std::vector<unsigned char>>& midis, const std::string& soundfont, int rate)
{
    media::silenceSynthLog();
    mpg123_init();
    for (const auto& bytes : mp3s) {
        mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
        mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_GAPLESS, 0.0);
        // Clears the accepted formats so that the next call leaves just one: stereo float at the
        // mix's rate, which the summing relies on.
        mpg123_format_none(decoder);
        mpg123_format(decoder, rate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
        mpg123_open_feed(decoder);
        mpg123_feed(decoder, bytes.data(), bytes.size());
        m_decoders.push_back(decoder);
    }
    for (const auto& bytes : midis) {
        fluid_settings_t* settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", rate);
        fluid_settings_setnum(settings, "synth.gain", media::Synth::kGain);
        fluid_settings_setint(settings, "player.reset-synth", 0);
        fluid_settings_setint(settings, "synth.lock-memory", 0);
        fluid_synth_t* synth = new_fluid_synth(settings);
        fluid_synth_sfload(synth, soundfont.c_str(), 1);
        fluid_player_t* player = new_fluid_player(synth);
        fluid_player_add_mem(player, bytes.data(), bytes.size());
        fluid_player_play(player);
        m_settings.push_back(settings);
        m_synths.push_back(synth);
        m_players.push_back(player);
    }
}

BareRender::~BareRender()
{
    // Players go before the synthesizers they drive, and those before the settings they were made
    // from.
    for (auto* player : m_players) delete_fluid_player(player);
    for (auto* synth : m_synths) delete_fluid_synth(synth);
    for (auto* settings : m_settings) delete_fluid_settings(settings);
    for (auto* decoder : m_decoders) mpg123_delete(decoder);
}

void BareRender::render(float* out, std::size_t frames)
{
    m_scratch.resize(2 * frames);
    std::memset(out, 0, frames * 2 * sizeof(float));
    for (auto* decoder : m_decoders) {
        std::size_t filled = 0;
        // A read may deliver less than asked: 4608 bytes are 576 stereo frames, so a 1024-frame
        // block needs another pass for 448.
        while (filled < frames) {
            std::size_t done = 0;
            const int result =
                mpg123_read(decoder, m_scratch.data() + 2 * filled, (frames - filled) * 2 * sizeof(float), &done);
            filled += done / (2 * sizeof(float));
            // The first read can report the format with no samples, which is not the end. At the
            // real end the rest of the block gets nothing from this decoder.
            if (done == 0 && result != MPG123_NEW_FORMAT) break;
        }
        for (std::size_t i = 0; i < 2 * filled; ++i) out[i] += m_scratch[i];
    }
    for (auto* synth : m_synths) {
        // Offsets 0 and 1 with stride 2 interleave left and right in one buffer. Writing samples
        // also moves the synthesizer's player forward.
        fluid_synth_write_float(synth, static_cast<int>(frames), m_scratch.data(), 0, 2, m_scratch.data(), 1, 2);
        for (std::size_t i = 0; i < 2 * frames; ++i) out[i] += m_scratch[i];
    }
}
