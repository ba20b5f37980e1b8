#pragma once
// A MIDI playback: a FluidSynth player driving a synthesizer of its own, rendered in the audio
// callback. It ends when every event has been sent and the output has stayed below -80 dBFS for a
// quarter of a second (FluidSynth's own "done" comes seconds later, after the release tails).

#include "media/MidiFile.h"
#include "media/Voice.h"

#include <array>
#include <vector>

struct _fluid_player_t;

namespace media {

class MidiVoice final : public Voice {
public:
    MidiVoice(std::shared_ptr<PlaybackControl> control, std::unique_ptr<Synth> synth, int sampleRate);
    ~MidiVoice() override;

    // Hands a checked file to the player and renders the first block here, on the worker, so that
    // FluidSynth's parsing never runs in the callback. Returns Ok or UnplayableFile.
    int start(const std::vector<unsigned char>& bytes, const MidiInfo& info);

    std::size_t render(float* out, std::size_t frames) override;
    std::unique_ptr<Synth> takeSynth() override;

    static constexpr float kQuietLevel = 1e-4f;  // -80 dBFS
    static constexpr double kQuietSeconds = 0.25;
    // A note held past the last event (no note-off in the file) is faded out after this long.
    static constexpr double kMaxTailSeconds = 8.0;

private:
    const FluidSynthLibrary& fluid() const { return m_synth->fluid(); }  // there is a synth while m_player is
    bool eventsSent();
    std::size_t findEnd(float* frames, std::size_t count);

    static constexpr std::size_t kPrimeFrames = 64;  // one FluidSynth block
    std::unique_ptr<Synth> m_synth;
    _fluid_player_t* m_player = nullptr;
    int m_sampleRate;
    int m_endTick = 0;
    std::array<float, 2 * kPrimeFrames> m_prime{};
    std::size_t m_primeLeft = 0;
    bool m_eventsSent = false;
    std::size_t m_quietFrames = 0;
    std::size_t m_tailFrames = 0;
    std::size_t m_tailFadeLeft = 0;
    bool m_ended = false;
};

}  // namespace media
