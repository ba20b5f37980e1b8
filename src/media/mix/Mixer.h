#pragma once
// The audio callback's side of the engine: takes finished-loading voices from the worker, renders and
// sums every sounding one, fades closed ones out over one block, limits the sum, and hands spent voices
// back to the worker, waking it for them. It never locks, allocates or frees.

#include "media/mix/Limiter.h"
#include "media/mix/SpscQueue.h"
#include "media/mix/Voice.h"
#include "media/system/SequenceChecker.h"
#include "media/system/WakeSignal.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace media {

class Mixer {
public:
    static constexpr std::size_t kBlockFrames = 512;  // the mixer's block, and the length of a close fade
    static constexpr std::size_t kMaxVoices = 256;

    Mixer();

    // Sets the output rate, and the signal released for each voice handed back (none: nullptr).
    // Thread-safety: the worker, before the output starts calling render().
    void configure(int sampleRate, WakeSignal* onRetire = nullptr);
    int sampleRate() const { return m_sampleRate.load(std::memory_order_acquire); }

    // Queues a voice for the next render; false (voice kept) when the queue is full. Worker only.
    bool submit(std::unique_ptr<Voice>& voice);
    // A voice that has ended or been closed, or nullptr. Worker only.
    std::unique_ptr<Voice> takeRetired();
    // Everything the mixer still holds. Worker only, once the output has stopped calling render().
    std::vector<std::unique_ptr<Voice>> drain();

    // Writes `frames` interleaved stereo float frames. Thread-safety: the audio thread only (or a test
    // standing in for it); silence until configure() has run.
    void render(float* out, std::size_t frames);

    std::uint64_t framesRendered() const { return m_framesRendered.load(std::memory_order_relaxed); }

private:
    void adopt();
    void renderBlock(float* out, std::size_t frames);
    // Fades a closing voice's `frames` of `samples` out, by one step a frame from its last gain; returns
    // the frames left before the fade's end.
    static std::size_t fadeOut(Voice& voice, float* samples, std::size_t frames);
    void retire(std::size_t index);
    void flushRetired();

    std::atomic<int> m_sampleRate{0};
    WakeSignal* m_onRetire = nullptr;
    Limiter m_limiter;
    SpscQueue<std::unique_ptr<Voice>, 256> m_incoming;
    SpscQueue<std::unique_ptr<Voice>, 512> m_retired;
    std::vector<std::unique_ptr<Voice>> m_active;           // capacity reserved up front
    std::vector<std::unique_ptr<Voice>> m_retiredOverflow;  // when the worker is slow to collect
    std::array<float, 2 * kBlockFrames> m_scratch{};
    std::atomic<std::uint64_t> m_framesRendered{0};
    SequenceChecker m_worker;  // submit(), takeRetired(), drain()
    SequenceChecker m_audio;   // render(), by the output started after configure()
};

}  // namespace media
