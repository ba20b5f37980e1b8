/*
 * Voices pass from the worker to the audio thread and back: submit() queues one, adopt() moves it
 * into m_active at the start of a render() call, renderBlock() sums it into the output, and
 * retire() sends it to the queue that takeRetired() empties. While the output runs, m_active,
 * m_retiredOverflow and the limiter belong to the audio thread alone, without a lock. So
 * configure() has to come before the first render(), and drain() after the last.
 */
#include "media/mix/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace media {
namespace {

// Adds `count` samples of one source to the mix. A corrupt MP3 frame can decode to a hundred times full
// scale: no one source may go past it.
void addClamped(float* out, const float* samples, std::size_t count)
{
    for (std::size_t s = 0; s < count; ++s) {
        const float sample = samples[s];
        // NaN passes through std::clamp unchanged and would spoil the whole sum, so non-finite
        // samples count as silence.
        out[s] += std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
    }
}

}  // namespace

Mixer::Mixer()
{
    // adopt() stops at kMaxVoices, so its push_back on the audio thread stays within this
    // capacity.
    m_active.reserve(kMaxVoices);
    m_retiredOverflow.reserve(kMaxVoices);
}

void Mixer::configure(int sampleRate, WakeSignal* onRetire)
{
    m_audio.detach();  // a new output's thread renders from now on
    m_onRetire = onRetire;
    m_limiter.setSampleRate(sampleRate);
    // Stored last: a render() that reads a nonzero rate also sees the signal and the limiter set
    // above.
    m_sampleRate.store(sampleRate, std::memory_order_release);
}

bool Mixer::submit(std::unique_ptr<Voice>& voice)
{
    TAMAROKU_CHECK_SEQUENCE(m_worker, "Mixer::submit");
    return m_incoming.push(voice);
}

std::unique_ptr<Voice> Mixer::takeRetired()
{
    TAMAROKU_CHECK_SEQUENCE(m_worker, "Mixer::takeRetired");
    std::unique_ptr<Voice> voice;
    m_retired.pop(voice);
    return voice;
}

std::vector<std::unique_ptr<Voice>> Mixer::drain()
{
    TAMAROKU_CHECK_SEQUENCE(m_worker, "Mixer::drain");
    std::vector<std::unique_ptr<Voice>> all;
    // Popping here makes the worker the consumer of m_incoming, normally the audio thread's role,
    // hence the need for a stopped output.
    for (std::unique_ptr<Voice> voice; m_incoming.pop(voice);) all.push_back(std::move(voice));
    for (std::unique_ptr<Voice> voice; m_retired.pop(voice);) all.push_back(std::move(voice));
    for (auto& voice : m_active) all.push_back(std::move(voice));
    for (auto& voice : m_retiredOverflow) all.push_back(std::move(voice));
    m_active.clear();
    m_retiredOverflow.clear();
    return all;
}

void Mixer::adopt()
{
    while (m_active.size() < kMaxVoices) {
        std::unique_ptr<Voice> voice;
        if (!m_incoming.pop(voice)) break;
        if (voice->control().closeRequested.load(std::memory_order_relaxed)) {
            m_active.push_back(std::move(voice));
            retire(m_active.size() - 1);  // closed while it loaded: never heard
            continue;
        }
        voice->control().status.store(PlaybackStatus::Sounding, std::memory_order_release);
        m_active.push_back(std::move(voice));
    }
}

void Mixer::retire(std::size_t index)
{
    std::unique_ptr<Voice> voice = std::move(m_active[index]);
    m_active[index] = std::move(m_active.back());
    m_active.pop_back();
    // An overflowed voice wakes nobody yet; flushRetired() releases the signal once the voice is
    // in the queue.
    if (!m_retired.push(voice)) return m_retiredOverflow.push_back(std::move(voice));
    if (m_onRetire) m_onRetire->release();  // a non-blocking post, on the rare block where a voice ends
}

void Mixer::flushRetired()
{
    while (!m_retiredOverflow.empty() && m_retired.push(m_retiredOverflow.back())) {
        m_retiredOverflow.pop_back();
        if (m_onRetire) m_onRetire->release();
    }
}

std::size_t Mixer::fadeOut(Voice& voice, float* samples, std::size_t frames)
{
    for (std::size_t f = 0; f < frames; ++f) {
        if (voice.m_fadeLeft == 0) return f;
        const float gain = static_cast<float>(voice.m_fadeLeft) / kBlockFrames;
        samples[2 * f] *= gain;
        samples[2 * f + 1] *= gain;
        --voice.m_fadeLeft;
    }
    return frames;
}

void Mixer::renderBlock(float* out, std::size_t frames)
{
    std::memset(out, 0, frames * 2 * sizeof(float));
    if (m_active.empty() && m_limiter.transparent()) return;  // nothing sounds: the output runs on silence
    for (std::size_t i = 0; i < m_active.size();) {
        Voice& voice = *m_active[i];
        const bool closing = voice.control().closeRequested.load(std::memory_order_relaxed);
        // Only a negative count starts the fade, so a later block carries on where the last one
        // stopped. With blocks of 480 frames the first fades from 512/512 to 33/512, and the
        // second plays the remaining 32 frames and ends.
        if (closing && voice.m_fadeLeft < 0) voice.m_fadeLeft = static_cast<int>(kBlockFrames);
        std::size_t got = voice.render(m_scratch.data(), frames);
        bool ended = got < frames;
        if (voice.m_fadeLeft >= 0) {
            got = fadeOut(voice, m_scratch.data(), got);
            // A fade that ends exactly with the block returns a full count, so the counter has to
            // tell.
            if (voice.m_fadeLeft == 0) ended = true;
        }
        addClamped(out, m_scratch.data(), 2 * got);
        if (!ended) {
            ++i;
            continue;
        }
        if (!closing) voice.control().status.store(PlaybackStatus::Finished, std::memory_order_release);
        // The last voice now sits at i, so i stays put for it to be rendered too.
        retire(i);
    }
    m_limiter.process(out, frames);
}

void Mixer::render(float* out, std::size_t frames)
{
    TAMAROKU_CHECK_SEQUENCE(m_audio, "Mixer::render");
    if (m_sampleRate.load(std::memory_order_acquire) == 0) {
        std::memset(out, 0, frames * 2 * sizeof(float));
        return;
    }
    flushRetired();
    adopt();
    for (std::size_t done = 0; done < frames;) {
        // m_scratch holds one block, so a call for 1200 frames runs as 512, 512 and 176.
        const std::size_t n = std::min(kBlockFrames, frames - done);
        // Counted first: whoever sees a playback Finished sees its last block among the frames rendered.
        m_framesRendered.fetch_add(n, std::memory_order_relaxed);
        renderBlock(out + 2 * done, n);
        done += n;
    }
}

}  // namespace media
