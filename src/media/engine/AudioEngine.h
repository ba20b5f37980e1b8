#pragma once
// The real engine behind the command interpreter: one playback per file name, any number sounding at
// once, MP3 through libmpg123 and MIDI through FluidSynth, mixed into SDL2 audio.
//
// A play looks only at the name on the calling thread (its extension; the working directory it is found
// in) and returns: the file is looked for, read, checked and decoded on the worker, so that no play
// waits on the disk. A file missing, unreadable or unplayable there has had its play answered with Ok
// already: it stays silent, and its playback's state says Failed and why.

#include "media/command/Engine.h"
#include "media/engine/EngineConfig.h"
#include "media/engine/Worker.h"
#include "media/mix/Mixer.h"
#include "media/mix/PlaybackControl.h"
#include "media/system/SequenceChecker.h"

#include <chrono>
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

    // The playback of `name` as it stands (its state, and why it failed), or nullptr when it is not open.
    // Thread-safety: the user-interface thread only.
    const PlaybackControl* playback(const std::string& name) const;
    // The parts, for whoever watches the engine at work (the tests' probe, the benchmark): the worker, and
    // the mix, which only a caller that stands in for the audio thread may render (a manual output's).
    const Worker& worker() const { return m_worker; }
    Mixer& mixer() { return m_mixer; }

private:
    Mixer m_mixer;  // outlives the worker, which stops the output before it goes
    Worker m_worker;
    std::map<std::string, std::shared_ptr<PlaybackControl>> m_playbacks;
    SequenceChecker m_caller;  // play() and close()
};

}  // namespace media
