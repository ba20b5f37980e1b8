/*
 * Makes outputs that record their device's generation when built and count as lost once it moves
 * on, so giving the device back does not revive an old one.
 */
#include "testing/ManualOutput.h"

#include <memory>
#include <utility>

namespace media::testing {

void ManualDevice::takeAway()
{
    // Presence goes first: with the generation raised first, an output made in between would carry
    // the new number and not count as lost.
    m_present.store(false);
    m_generation.fetch_add(1);
}

ManualOutput::ManualOutput(int sampleRate, std::shared_ptr<ManualDevice> device)
    : m_sampleRate(sampleRate),
      m_device(std::move(device)),
      m_generation(m_device ? m_device->m_generation.load() : 0)
{}

bool ManualOutput::lost() { return m_device && m_device->m_generation.load() != m_generation; }

OutputMaker manualOutput(const std::shared_ptr<ManualDevice>& device)
{
    OutputMaker maker;
    maker.make = [device](int sampleRate) -> std::unique_ptr<AudioOutput> {
        if (device) {
            device->m_attempts.fetch_add(1);
            if (!device->m_present.load()) return nullptr;
            device->m_opened.fetch_add(1);
        }
        return std::make_unique<ManualOutput>(sampleRate, device);
    };
    maker.name = "manual";
    maker.closesWhenSilent = false;
    return maker;
}

}  // namespace media::testing
