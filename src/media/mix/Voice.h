#pragma once
// One sounding playback as the mixer sees it: a source of stereo frames at the output rate.

#include "media/mix/PlaybackControl.h"

#include <cstddef>
#include <memory>

namespace media {

class Voice {
public:
    explicit Voice(std::shared_ptr<PlaybackControl> control) : m_control(std::move(control)) {}
    virtual ~Voice() = default;
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Writes up to `frames` interleaved stereo frames into `out`; returns how many. Fewer means the sound ended.
    // Thread-safety: only the thread that owns the voice (the worker before and after mixing, the callback while mixed).
    virtual std::size_t render(float* out, std::size_t frames) = 0;

    // Gives back what the voice borrowed for its playback, if anything (a MIDI voice its synthesizer), ready
    // for another; the mixer never needs to know what. Worker only, once the voice is spent.
    virtual void handBack() {}

    PlaybackControl& control() { return *m_control; }

private:
    friend class Mixer;
    std::shared_ptr<PlaybackControl> m_control;
    int m_fadeLeft = -1;  // frames of close fade still to go, negative until a close is seen; the mixer's alone
};

}  // namespace media
