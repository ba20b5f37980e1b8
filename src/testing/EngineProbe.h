#pragma once
// What tests and benchmarks ask an audio engine beyond its play, close and shutdown: they render its mix
// on the manual output, wait for its worker and read the state of its playbacks, output and soundfont.

#include "media/engine/AudioEngine.h"
#include "media/midi/SynthPool.h"
#include "media/mix/PlaybackControl.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace media::testing {

class EngineProbe {
public:
    explicit EngineProbe(AudioEngine& engine) : m_engine(engine) {}

    // Where `name` stands: NotOpen, Loading and Sounding (both "sounding" to a play), Finished, Failed.
    // Thread-safety, as for everything here unless said: the thread that plays.
    PlaybackStatus status(const std::string& name) const;
    // The MciError the worker found for a Failed playback, else 0.
    int workerError(const std::string& name) const;

    // Blocks until the output is open and every play so far has been handled, MIDI plays waiting for the
    // soundfont included.
    void waitIdle() const;
    // Blocks until `condition` holds or `limit` passes, re-checking each time the worker has been round
    // its loop and every 10 ms; for outputs that run on their own. False when `limit` passed first.
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) const;

    // Renders the next `frames` of the mix. Only on the manual output, where the caller stands in for the
    // audio thread (and must be the only one calling).
    void render(float* out, std::size_t frames) const;

    // Valid once waitIdle() has returned.
    int sampleRate() const;
    std::string outputName() const;
    // Whether the output is open now (it closes after EngineConfig::outputIdle of silence). Any thread.
    bool outputOpen() const;
    SynthPool::State soundfontState() const;
    std::size_t synthsCreated() const;
    std::size_t synthsLent() const;
    std::uint64_t framesRendered() const;

private:
    AudioEngine& m_engine;
};

}  // namespace media::testing
