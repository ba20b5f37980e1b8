#pragma once
// The real engine behind the command interpreter: one playback per file name, any number sounding at
// once, MP3 through libmpg123 and MIDI through FluidSynth, mixed into SDL2 audio.
//
// A play looks only at the name on the calling thread (its extension; the working directory it is found
// in) and returns: the file is looked for, read, checked and decoded on the worker, so that no play
// waits on the disk. A file missing, unreadable or unplayable there has had its play answered with Ok
// already: it stays silent, its status becomes Failed and workerError() tells why.

#include "media/Engine.h"
#include "media/EngineConfig.h"
#include "media/Mixer.h"
#include "media/PlaybackControl.h"
#include "media/Worker.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace media {

class AudioEngine final : public Engine {
public:
    explicit AudioEngine(EngineConfig config = {});
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Thread-safety: the user-interface thread only; never blocks on file I/O, decoding or loading.
    int play(const std::string& name) override;
    // Thread-safety: the user-interface thread only; lock-free towards the audio callback.
    int close(const std::string& name) override;

    // Opens the output now if EngineConfig::outputHold still holds it back. Thread-safety: any thread.
    void openOutputNow() { m_worker.openOutputNow(); }

    // Closes every playback and stops the worker and the output, waiting at most `limit` (Worker::stop).
    // False: the media side is stuck in a call that does not return, and the process must end without
    // destroying this engine. Thread-safety: the user-interface thread only.
    bool shutdown(std::chrono::milliseconds limit);

    // Where `name` stands: NotOpen, Loading and Sounding (both "sounding" to a play), Finished, Failed.
    // Thread-safety: the user-interface thread only.
    PlaybackStatus status(const std::string& name) const;
    // The MciError the worker found for a Failed playback, else 0. User-interface thread only.
    int workerError(const std::string& name) const;

    // Blocks until the output is open and every play so far has been handled (see Worker::waitIdle).
    void waitIdle() { m_worker.waitIdle(); }
    // Blocks until `condition` holds or `limit` passes; for outputs that run on their own.
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
    {
        return m_worker.waitUntil(condition, limit);
    }

    // Renders the next `frames` of the mix. Only with OutputKind::Manual, where the caller stands in for
    // the audio thread (and must be the only one calling).
    void render(float* out, std::size_t frames) { m_mixer.render(out, frames); }

    // Valid once waitIdle() has returned.
    int sampleRate() const { return m_worker.sampleRate(); }
    std::string outputName() const { return m_worker.outputName(); }
    bool outputOpen() const { return m_worker.outputOpen(); }
    SynthPool::State soundfontState() const { return m_worker.soundfontState(); }
    std::size_t synthsCreated() const { return m_worker.synthsCreated(); }
    std::size_t synthsLent() const { return m_worker.synthsLent(); }
    std::uint64_t framesRendered() const { return m_mixer.framesRendered(); }

private:
    Mixer m_mixer;  // outlives the worker, which stops the output before it goes
    Worker m_worker;
    std::map<std::string, std::shared_ptr<PlaybackControl>> m_playbacks;
};

}  // namespace media
