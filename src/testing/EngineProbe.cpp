#include "testing/EngineProbe.h"

#include <algorithm>
#include <mutex>

namespace media::testing {
namespace {

// How often waitUntil re-checks its condition when nothing wakes it.
constexpr auto kConditionRecheck = std::chrono::milliseconds(10);

}  // namespace

PlaybackStatus EngineProbe::status(const std::string& name) const
{
    const auto found = m_engine.m_playbacks.find(name);
    return found == m_engine.m_playbacks.end() ? PlaybackStatus::NotOpen
                                               : found->second->status.load(std::memory_order_acquire);
}

int EngineProbe::workerError(const std::string& name) const
{
    const auto found = m_engine.m_playbacks.find(name);
    return found == m_engine.m_playbacks.end() ? 0 : found->second->error.load();
}

void EngineProbe::waitIdle() const
{
    Worker& worker = m_engine.m_worker;
    std::unique_lock lock(worker.m_mutex);
    worker.m_round.wait(lock, [&worker] { return worker.m_started && worker.m_handled == worker.m_submitted.load(); });
}

bool EngineProbe::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) const
{
    // The condition is looked at without the lock (it may ask the worker things that take it), and may
    // turn true on the audio thread, which does not notify: look again at least every kConditionRecheck.
    Worker& worker = m_engine.m_worker;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        std::unique_lock lock(worker.m_mutex);
        worker.m_round.wait_for(lock, std::min<std::chrono::steady_clock::duration>(kConditionRecheck, deadline - now));
    }
}

void EngineProbe::render(float* out, std::size_t frames) const { m_engine.m_mixer.render(out, frames); }

int EngineProbe::sampleRate() const
{
    const Worker& worker = m_engine.m_worker;
    const std::lock_guard lock(worker.m_mutex);
    return worker.m_rate;
}

std::string EngineProbe::outputName() const
{
    const Worker& worker = m_engine.m_worker;
    const std::lock_guard lock(worker.m_mutex);
    return worker.m_outputName;
}

bool EngineProbe::outputOpen() const
{
    const Worker& worker = m_engine.m_worker;
    const std::lock_guard lock(worker.m_mutex);
    return worker.m_output != nullptr;
}

SynthPool::State EngineProbe::soundfontState() const
{
    const Worker& worker = m_engine.m_worker;
    const std::lock_guard lock(worker.m_mutex);
    return worker.m_pool ? worker.m_pool->state() : SynthPool::State::Loading;
}

std::size_t EngineProbe::synthsCreated() const
{
    const Worker& worker = m_engine.m_worker;
    const std::lock_guard lock(worker.m_mutex);
    return worker.m_pool ? worker.m_pool->created() : 0;
}

std::size_t EngineProbe::synthsLent() const
{
    const Worker& worker = m_engine.m_worker;
    const std::lock_guard lock(worker.m_mutex);
    return worker.m_pool ? worker.m_pool->lent() : 0;
}

std::uint64_t EngineProbe::framesRendered() const { return m_engine.m_mixer.framesRendered(); }
}  // namespace media::testing
