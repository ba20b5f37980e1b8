/*
 * Renders the mix into a buffer that is thrown away, on one thread paced by the steady clock.
 * Stopping clears the flag and joins, so it can wait out a sleep of about one block.
 */
#include "media/output/PacedOutput.h"

#include "media/mix/Mixer.h"

#include <array>
#include <chrono>

namespace media {

bool PacedOutput::start(Mixer& mixer)
{
    if (m_thread.joinable()) return true;
    m_running.store(true);
    m_thread = startThread(m_starter, ThreadRole::PacedOutput, [this, &mixer] {
        constexpr std::size_t kFrames = Mixer::kBlockFrames;
        std::array<float, 2 * kFrames> buffer{};
        const auto period = std::chrono::duration<double>(static_cast<double>(kFrames) / m_sampleRate);
        auto due = std::chrono::steady_clock::now();
        while (m_running.load(std::memory_order_relaxed)) {
            mixer.render(buffer.data(), kFrames);
            // Advancing the deadline itself, not the current time, keeps render time from adding
            // up as drift.
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(due);
        }
    });
    return m_thread.joinable();
}

void PacedOutput::stop()
{
    m_running.store(false);
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace media
