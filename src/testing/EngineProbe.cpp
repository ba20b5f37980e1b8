#include "testing/EngineProbe.h"

#include <algorithm>

namespace media::testing {
namespace {

// How often waitUntil re-checks its condition when nothing wakes it.
constexpr auto kConditionRecheck = std::chrono::milliseconds(10);

}  // namespace

PlaybackStatus EngineProbe::status(const std::string& name) const
{
    const PlaybackControl* playback = m_engine.playback(name);
    return playback == nullptr ? PlaybackStatus::NotOpen : playback->status.load(std::memory_order_acquire);
}

int EngineProbe::workerError(const std::string& name) const
{
    const PlaybackControl* playback = m_engine.playback(name);
    return playback == nullptr ? 0 : playback->error.load();
}

void EngineProbe::waitIdle() const { m_engine.worker().waitIdle(); }

bool EngineProbe::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) const
{
    // The condition is looked at without waiting on the worker (it may ask the worker things), and may
    // turn true on the audio thread, which does not wake anyone: look again at least every kConditionRecheck.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        m_engine.worker().waitRound(std::min<std::chrono::steady_clock::duration>(kConditionRecheck, deadline - now));
    }
}

void EngineProbe::render(float* out, std::size_t frames) const { m_engine.mixer().render(out, frames); }

int EngineProbe::sampleRate() const { return m_engine.worker().output().sampleRate(); }

std::string EngineProbe::outputName() const { return m_engine.worker().output().name(); }

bool EngineProbe::outputOpen() const { return m_engine.worker().output().isOpen(); }

SynthPool::State EngineProbe::soundfontState() const { return m_engine.worker().midi().soundfontState(); }

std::size_t EngineProbe::synthsCreated() const { return m_engine.worker().midi().synthsCreated(); }

std::size_t EngineProbe::synthsLent() const { return m_engine.worker().midi().synthsLent(); }

std::uint64_t EngineProbe::framesRendered() const { return m_engine.mixer().framesRendered(); }

}  // namespace media::testing
