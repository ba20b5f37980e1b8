/*
 * Keeps the MIDI plays that cannot start yet and hands them back once the pool covers their
 * programs. The calls that use the pool need start() first, and stopLoading() must come before
 * free(), because the loader holds a reference to the pool. The worker uses m_pool without a lock;
 * watchers on other threads go through m_shownPool under m_mutex.
 */
#include "media/engine/MidiPlays.h"

#include "media/midi/Synth.h"

#include <algorithm>
#include <iterator>

namespace media {

MidiPlays::MidiPlays(const EngineConfig& config, WakeSignal& loaded, const std::atomic<bool>& stopping)
    : m_config(config),
      m_loaded(loaded),
      m_stopping(stopping)
{}

void MidiPlays::start(int rate)
{
    m_pool = std::make_unique<SynthPool>(m_config.soundfont, rate, m_config.synths);
    {
        const MutexLock lock(m_mutex);
        m_shownPool = m_pool.get();
    }
    startLoader();
}

void MidiPlays::startLoader()
{
    m_loader =
        std::make_unique<SoundfontLoader>(*m_pool, m_config.soundfontDelay, m_stopping, m_loaded, m_config.startThread);
}

void MidiPlays::free()
{
    const MutexLock lock(m_mutex);  // no watcher is inside the pool while it goes
    m_shownPool = nullptr;
    m_pool.reset();
}

bool MidiPlays::wait(std::unique_ptr<PlayRequest>& request)
{
    if (!m_loader->running()) startLoader();  // it could not start before: this play tries again
    if (!m_loader->running()) return false;
    // The loading thread loads the soundfont, or the part of it the song needs, while other sounds play.
    m_pool->want(request->midi.programs);
    m_loader->ask();
    m_waiting.push_back(std::move(request));
    return true;
}

std::vector<std::unique_ptr<PlayRequest>> MidiPlays::takeReady()
{
    std::vector<std::unique_ptr<PlayRequest>> ready;
    // Plays still uncovered move to the front, both groups keeping their order: with only B and D
    // covered, A B C D becomes A C | B D, and B, D are returned.
    const auto waiting = std::stable_partition(m_waiting.begin(), m_waiting.end(), [this](const auto& request) {
        return !m_pool->covers(request->midi.programs);
    });
    ready.insert(ready.end(), std::make_move_iterator(waiting), std::make_move_iterator(m_waiting.end()));
    m_waiting.erase(waiting, m_waiting.end());
    return ready;
}

std::optional<MidiPlays::Clock::time_point> MidiPlays::unusedSynthSince() const
{
    // This also keeps kNever, the largest millisecond count, out of the callers' time sums, where
    // it could overflow.
    if (m_config.midiKeep == EngineConfig::kNever || m_pool->state() != SynthPool::State::Ready) return std::nullopt;
    return m_pool->unusedSince();
}

void MidiPlays::releaseWhenIdle(Clock::time_point now)
{
    // A waiting play counts as use, or the soundfont could be unloaded just before that play
    // starts.
    const bool idle = m_pool->state() == SynthPool::State::Ready && m_pool->lent() == 0 && m_waiting.empty();
    m_quiet = look(m_quiet, idle, now);
    if (isDue(m_quiet, m_config.midiKeep, now)) {
        m_pool->unload();
        m_quiet.quiet = false;
    }
    // While other MIDI plays on, a synthesizer nothing has used for as long goes by itself.
    if (const auto since = unusedSynthSince(); since && now - *since >= m_config.midiKeep)
        m_pool->freeUnusedSince(now - m_config.midiKeep);
}

std::optional<MidiPlays::Clock::time_point> MidiPlays::nextLook() const
{
    std::optional<Clock::time_point> unusedDue;
    // With midiKeep at 5000 ms, a synthesizer unused since second 10 is due at second 15.
    if (const auto since = unusedSynthSince()) unusedDue = *since + m_config.midiKeep;
    return earliest(dueAt(m_quiet, m_config.midiKeep), unusedDue);
}

SynthPool::State MidiPlays::soundfontState() const
{
    const MutexLock lock(m_mutex);
    return m_shownPool ? m_shownPool->state() : SynthPool::State::Loading;
}

std::size_t MidiPlays::synthsCreated() const
{
    const MutexLock lock(m_mutex);
    return m_shownPool ? m_shownPool->created() : 0;
}

std::size_t MidiPlays::synthsLent() const
{
    const MutexLock lock(m_mutex);
    return m_shownPool ? m_shownPool->lent() : 0;
}

}  // namespace media
