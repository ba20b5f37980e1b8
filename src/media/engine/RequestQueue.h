#pragma once
// The plays on their way from the user-interface thread to the worker: a lock-free queue, and a locked
// list for the plays that find it full (hundreds queued at once).

#include "media/engine/SoundFile.h"
#include "media/midi/MidiFile.h"
#include "media/midi/MidiSequence.h"
#include "media/mix/PlaybackControl.h"
#include "media/mix/SpscQueue.h"
#include "media/system/ThreadAnnotations.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace media {

class WakeSignal;

struct PlayRequest {
    std::shared_ptr<PlaybackControl> control;
    std::string path;
    SoundKind kind = SoundKind::Unknown;
    std::vector<unsigned char> bytes;  // read by the worker
    MidiInfo midi;
    std::unique_ptr<const MidiSequence> sequence;  // what a MIDI play's voice plays, read at inspection
};

class RequestQueue {
public:
    // Posts `wake` for each play submitted.
    explicit RequestQueue(WakeSignal& wake) : m_wake(wake) {}

    // Queues a play without taking a lock: a lock-free push and a semaphore post, so the calling thread
    // never waits for the worker to be scheduled. Thread-safety: one thread only (the user-interface thread).
    void submit(PlayRequest request);
    // Moves every play queued so far to the end of `batch`. Thread-safety: the worker only.
    void takeAll(std::vector<std::unique_ptr<PlayRequest>>& batch);
    // How many plays have been submitted. Thread-safety: any thread.
    std::uint64_t submitted() const { return m_submitted.load(); }

private:
    WakeSignal& m_wake;
    SpscQueue<std::unique_ptr<PlayRequest>, 1024> m_incoming;
    std::atomic<std::uint64_t> m_submitted{0};
    Mutex m_mutex;                                          // never taken by submit() unless the queue is full
    std::deque<PlayRequest> m_spilled GUARDED_BY(m_mutex);  // plays that found the lock-free queue full
};

}  // namespace media
