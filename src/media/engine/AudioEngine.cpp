#include "media/engine/AudioEngine.h"

#include "media/MciError.h"
#include "media/engine/SoundFile.h"

namespace media {

AudioEngine::AudioEngine(EngineConfig config) : m_worker(std::move(config), m_mixer) {}

AudioEngine::~AudioEngine()
{
    // Closing everything first lets the worker free voices without waiting for them to end.
    for (auto& entry : m_playbacks) entry.second->closeRequested.store(true);
}

bool AudioEngine::shutdown(std::chrono::milliseconds limit)
{
    for (auto& entry : m_playbacks) entry.second->closeRequested.store(true);
    return m_worker.stop(limit);
}

int AudioEngine::play(const std::string& name)
{
    TAMAROKU_CHECK_SEQUENCE(m_caller, "AudioEngine::play");
    const auto found = m_playbacks.find(name);
    if (found != m_playbacks.end()) {
        const PlaybackStatus now = found->second->status.load(std::memory_order_acquire);
        if (now == PlaybackStatus::Loading || now == PlaybackStatus::Sounding) return Ok;  // plays on undisturbed
    }
    const SoundKind kind = kindOf(name);
    if (kind == SoundKind::Unknown) return UnknownKind;

    auto control = std::make_shared<PlaybackControl>();
    m_playbacks[name] = control;
    PlayRequest request;
    request.path = resolveInWorkingDirectory(name);              // the folder of this moment, whenever the worker reads
    control->path = request.path.empty() ? name : request.path;  // a bare name: no folder to say
    request.control = std::move(control);
    request.kind = kind;
    m_worker.submit(std::move(request));
    return Ok;
}

const PlaybackControl* AudioEngine::playback(const std::string& name) const
{
    const auto found = m_playbacks.find(name);
    return found == m_playbacks.end() ? nullptr : found->second.get();
}

int AudioEngine::close(const std::string& name)
{
    TAMAROKU_CHECK_SEQUENCE(m_caller, "AudioEngine::close");
    const auto found = m_playbacks.find(name);
    if (found == m_playbacks.end()) return Ok;
    // The worker drops it if it has not loaded yet; the callback fades it out over one block.
    found->second->closeRequested.store(true, std::memory_order_release);
    m_playbacks.erase(found);
    return Ok;
}

}  // namespace media
