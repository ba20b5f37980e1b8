#pragma once
// The output's life, on the worker thread: opened for the first play, closed after EngineConfig::outputIdle
// of quiet and opened again for the next play, and made again after a loss: first through the same driver
// after EngineConfig::outputRetry, then with waits doubling up to outputRetryLimit while that fails, the
// mix keeping time in a paced stand-in meanwhile.

#include "media/engine/EngineConfig.h"
#include "media/engine/QuietSpell.h"
#include "media/output/AudioOutput.h"
#include "media/system/ThreadAnnotations.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace media {

class Mixer;
class WakeSignal;

class OutputLife {
public:
    using Clock = std::chrono::steady_clock;

    // The output plays `mixer`, which posts `wake` when it has spent voices to hand back.
    OutputLife(const EngineConfig& config, Mixer& mixer, WakeSignal& wake);

    // Opens the output: the one EngineConfig names, or with `tryDevice` false (or when that fails) the
    // paced stand-in. A reopened output asks for the rate it had. When not even the stand-in's thread
    // starts, the output stays closed (isOpen() false) and rate() is the one asked for.
    void open(bool tryDevice = true);
    // Opens the output again if it has closed for silence.
    void ensureOpen();
    // Makes again an output that has been lost, and tries the device again once the stand-in's wait is over.
    void watch();
    // Looks whether the open output has anything to play (`playing`), and closes it after a spell of quiet.
    void closeWhenQuiet(bool playing, Clock::time_point now);
    // Stops the output's calls into the mixer, for good.
    void stop();

    // When the worker must look at the output again: the end of its spell of quiet, the stand-in's next
    // attempt, or the next check for a loss; none while it is closed.
    std::optional<Clock::time_point> nextLook(Clock::time_point now) const;

    // The rate of the output, kept while it is closed. The worker's thread.
    int rate() const { return m_rate; }

    // What the output is now, for whoever watches the engine. Thread-safety: any thread.
    int sampleRate() const;
    std::string name() const;
    bool isOpen() const;

private:
    void reopen(bool tryDevice);
    void close();

    const EngineConfig& m_config;
    Mixer& m_mixer;
    WakeSignal& m_wake;
    bool m_sleeps = true;       // whether the open output closes after EngineConfig::outputIdle of quiet
    QuietSpell m_quiet;         // since when the open output has had nothing to play
    bool m_recovering = false;  // an output was lost and has not opened again: it is made through m_lostDriver
    std::string m_lostDriver;
    bool m_onStandIn = false;  // the open output stands in for the lost one until m_retryAt
    std::chrono::milliseconds m_retryDelay{0};
    Clock::time_point m_retryAt;

    std::unique_ptr<AudioOutput> m_output;  // null while closed for silence
    std::string m_name;
    int m_rate = 0;

    // The worker's copy of the above for watchers, set whenever the output opens or closes.
    void show();
    struct Shown {
        std::string name;
        int rate = 0;
        bool open = false;
    };
    mutable Mutex m_mutex;
    Shown m_shown GUARDED_BY(m_mutex);
};

}  // namespace media
