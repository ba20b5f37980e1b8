#pragma once
// The engine's worker thread: opens the output, has the soundfont and each part of it a song needs
// loaded (on a loading thread of its own, so that no other play waits for it), reads files, builds voices and hands them to
// the mixer, and takes spent voices back to free them off the audio thread. What sound holds while it is
// silent goes after a while: the soundfont and synthesizers, and the open output with its thread. An
// output that is lost is made again after a back-off, the mix keeping time in a stand-in meanwhile.

#include "media/engine/EngineConfig.h"
#include "media/engine/PlaybackControl.h"
#include "media/engine/SoundFile.h"
#include "media/midi/MidiFile.h"
#include "media/midi/SynthPool.h"
#include "media/mix/SpscQueue.h"
#include "media/output/AudioOutput.h"
#include "media/system/WakeSignal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace media {
namespace testing {
class EngineProbe;
}

class Mixer;
class Voice;

struct PlayRequest {
    std::shared_ptr<PlaybackControl> control;
    std::string path;
    SoundKind kind = SoundKind::Unknown;
    std::vector<unsigned char> bytes;  // read by the worker
    MidiInfo midi;
};

class Worker {
public:
    Worker(EngineConfig config, Mixer& mixer);
    // Stops the worker and waits for it as long as it takes (see stop() for a bounded wait).
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Queues a play without taking a lock: a lock-free push and a semaphore post, so the calling thread
    // never waits for the worker to be scheduled. Thread-safety: one thread only (the user-interface thread).
    void submit(PlayRequest request);

    // Ends the output's hold (EngineConfig::outputHold). Thread-safety: any thread.
    void openOutputNow() { m_openSoon.release(); }

    // Asks the worker to stop the output and free everything, and waits at most `limit` for it. True when
    // it has: the thread is joined. False when it is still inside a call that does not return (an output
    // that hangs while it opens, a library that never comes back): the thread runs on, and the caller
    // must then end the process without destroying this object. Thread-safety: the owning thread.
    bool stop(std::chrono::milliseconds limit);

private:
    friend class testing::EngineProbe;  // how tests wait for the worker and read its state
    using Clock = std::chrono::steady_clock;

    void run();
    void serve();
    void requestStop();
    void loadWhenAsked();
    void openOutput(bool tryDevice = true);
    void ensureOutput();
    void reopenOutput(bool tryDevice);
    void closeOutput();
    void watchOutput();
    void waitForWork();
    void releaseWhenIdle();
    // Since when the longest-unused synthesizer of a loaded pool has waited, when it is due to go at all.
    std::optional<Clock::time_point> unusedSynthSince() const;
    // False when the play waits for the soundfont (deferred), true when it is done with.
    bool handle(std::unique_ptr<PlayRequest> boxed);
    void startMidi(PlayRequest& request);
    void deliver(std::unique_ptr<Voice> voice);
    void recycle(std::unique_ptr<Voice> voice);
    void collect();
    void shutDown();
    void takeRequests(std::vector<std::unique_ptr<PlayRequest>>& batch);
    static void fail(PlayRequest& request, int error);

    EngineConfig m_config;
    Mixer& m_mixer;
    std::unique_ptr<AudioOutput> m_output;  // null while closed for silence
    std::string m_outputName;
    int m_rate = 0;              // the output's rate, kept while it is closed
    bool m_outputSleeps = true;  // whether the open output closes after EngineConfig::outputIdle of silence
    bool m_recovering = false;   // an output was lost and has not opened again: it is made through m_lostDriver
    std::string m_lostDriver;
    bool m_onStandIn = false;  // the open output stands in for the lost one until m_retryAt
    std::chrono::milliseconds m_retryDelay{0};
    Clock::time_point m_retryAt;
    std::unique_ptr<SynthPool> m_pool;
    std::vector<std::unique_ptr<Voice>> m_overflow;  // voices waiting for room in the mixer's queue

    SpscQueue<std::unique_ptr<PlayRequest>, 1024> m_incoming;
    std::atomic<std::uint64_t> m_submitted{0};
    WakeSignal m_openSoon;  // the owner's go for the output, or stopping
    WakeSignal m_loadSoon;  // a MIDI play, or stopping: load the soundfont, or a part of it, now
    WakeSignal m_signal;    // posted for each play, for the soundfont and for stopping
    std::atomic<bool> m_stopping{false};
    std::vector<std::unique_ptr<PlayRequest>> m_deferred;  // MIDI plays waiting for the soundfont or a part of it
    std::size_t m_outstanding = 0;                         // voices handed to the mixer and not yet handed back
    bool m_midiWasIdle = false;
    Clock::time_point m_midiQuietSince;  // since when nothing has been lent out of a loaded pool
    bool m_outputWasIdle = false;
    Clock::time_point m_outputQuietSince;  // since when the open output has had nothing to play

    mutable std::mutex m_mutex;         // never taken by submit(); guards what follows and the outputs' names
    std::condition_variable m_round;    // waiters for idleness or for a condition
    std::deque<PlayRequest> m_spilled;  // plays that found the lock-free queue full (hundreds queued)
    std::uint64_t m_handled = 0;
    bool m_started = false;
    bool m_finished = false;  // the thread has freed everything and is about to return

    std::thread m_loader;
    std::thread m_thread;  // last: it starts once everything above exists
};

}  // namespace media
