#pragma once
// The engine's worker thread: takes the plays off the request queue, reads the files, builds voices and
// hands them to the mixer, and takes spent voices back to free them off the audio thread. The output's
// life is OutputLife's; the synthesizers, the soundfont's loading (on a thread of its own, so that no
// other play waits for it) and the plays that wait for it are MidiPlays'. What sound holds while it is
// silent goes after a while: the soundfont and synthesizers once MIDI has ended, the open output with its
// thread after a spell of quiet.

#include "media/engine/EngineConfig.h"
#include "media/engine/MidiPlays.h"
#include "media/engine/OutputLife.h"
#include "media/engine/RequestQueue.h"
#include "media/engine/WorkerRounds.h"
#include "media/system/WakeSignal.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace media {

class Mixer;
class Voice;

class Worker {
public:
    Worker(EngineConfig config, Mixer& mixer);
    // Stops the worker and waits for it as long as it takes (see stop() for a bounded wait).
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Queues a play without taking a lock (RequestQueue::submit). When the worker's thread could not
    // start, it tries again first, and fails the play (DeviceNotReady) if it still cannot. Thread-safety:
    // the user-interface thread.
    void submit(PlayRequest request);

    // Ends the output's hold (EngineConfig::outputHold). Thread-safety: any thread.
    void openOutputNow() { m_openSoon.release(); }

    // Asks the worker to stop the output and free everything, and waits at most `limit` for it. True when
    // it has: the thread is joined. False when it is still inside a call that does not return (an output
    // that hangs while it opens, a library that never comes back): the thread runs on, and the caller
    // must then end the process without destroying this object. Thread-safety: the owning thread.
    bool stop(std::chrono::milliseconds limit);

    // What the worker has got through and holds now, for whoever watches it at work (the tests and the
    // benchmark). Thread-safety: any thread; waitIdle() on the thread that submits.
    //
    // Blocks until the output is open and every play so far has been handled, MIDI plays waiting for the
    // soundfont included.
    void waitIdle() const { m_rounds.waitHandled(m_requests.submitted()); }
    // Blocks until the worker has been round its loop once more, or at most `limit`.
    void waitRound(std::chrono::steady_clock::duration limit) const { m_rounds.waitRound(limit); }
    const OutputLife& output() const { return m_output; }
    const MidiPlays& midi() const { return m_midi; }

private:
    using Clock = std::chrono::steady_clock;

    // Starts the thread unless it runs; false when none can be had. The owning thread.
    bool startRunning();
    void run();
    void serve();
    void serveRound();
    void requestStop();
    void waitForWork();
    void releaseWhenIdle();
    // False when the play waits for the soundfont (deferred), true when it is done with.
    bool handle(std::unique_ptr<PlayRequest> boxed);
    void startMidi(PlayRequest& request);
    void deliver(std::unique_ptr<Voice> voice);
    void recycle(std::unique_ptr<Voice> voice);
    void collect();
    void shutDown();
    static void fail(PlayRequest& request, int error);

    EngineConfig m_config;
    Mixer& m_mixer;
    WakeSignal m_signal;    // posted for each play, for the soundfont, for spent voices and for stopping
    WakeSignal m_openSoon;  // the owner's go for the output, or stopping
    std::atomic<bool> m_stopping{false};
    RequestQueue m_requests{m_signal};
    WorkerRounds m_rounds;
    OutputLife m_output{m_config, m_mixer, m_signal};
    MidiPlays m_midi{m_config, m_signal, m_stopping};

    std::vector<std::unique_ptr<Voice>> m_overflow;  // voices waiting for room in the mixer's queue
    std::size_t m_outstanding = 0;                   // voices handed to the mixer and not yet handed back

    std::thread m_thread;  // last: it starts once everything above exists; empty while none could start
};

}  // namespace media
