#pragma once
// The same decoding and synthesis as the engine's mix, done with the bare libraries: libmpg123 reading
// from memory, FluidSynth players on synthesizers of their own, summed, nothing else.

#include <memory>
#include <string>
#include <vector>

struct mpg123_handle_struct;
struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

class BareRender {
public:
    BareRender(const std::vector<std::vector<unsigned char>>& mp3s,
               const std::vector<std::vector<unsigned char>>& midis, const std::string& soundfont, int rate);
    ~BareRender();
    BareRender(const BareRender&) = delete;
    BareRender& operator=(const BareRender&) = delete;

    // Renders `frames` interleaved stereo frames of the sum into `out`.
    void render(float* out, std::size_t frames);

private:
    std::vector<mpg123_handle_struct*> m_decoders;
    std::vector<_fluid_hashtable_t*> m_settings;
    std::vector<_fluid_synth_t*> m_synths;
    std::vector<_fluid_player_t*> m_players;
    std::vector<float> m_scratch;
};
