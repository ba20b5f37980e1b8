#include "media/SynthPool.h"

namespace media {

SynthPool::SynthPool(std::string soundfont, double sampleRate, std::size_t initialSize)
    : m_soundfont(std::move(soundfont)), m_sampleRate(sampleRate), m_initialSize(initialSize == 0 ? 1 : initialSize)
{
}

void SynthPool::load()
{
    std::vector<std::unique_ptr<Synth>> made;
    for (std::size_t i = 0; i < m_initialSize; ++i) {
        std::unique_ptr<Synth> synth = Synth::create(m_soundfont, m_sampleRate);
        if (!synth) break;
        made.push_back(std::move(synth));
    }
    {
        const std::lock_guard lock(m_mutex);
        m_created = made.size();
        for (auto& synth : made) m_free.push_back(std::move(synth));
    }
    m_state.store(made.empty() ? State::Failed : State::Ready, std::memory_order_release);
}

std::unique_ptr<Synth> SynthPool::acquire()
{
    if (state() != State::Ready) return nullptr;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            std::unique_ptr<Synth> synth = std::move(m_free.back());
            m_free.pop_back();
            return synth;
        }
    }
    std::unique_ptr<Synth> synth = Synth::create(m_soundfont, m_sampleRate);
    if (synth) {
        const std::lock_guard lock(m_mutex);
        ++m_created;
    }
    return synth;
}

void SynthPool::release(std::unique_ptr<Synth> synth)
{
    if (!synth) return;
    const std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(synth));
}

}  // namespace media
