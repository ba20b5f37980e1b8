#pragma once
// The mix played through SDL2 audio: the default device, or SDL's dummy driver (which runs the callback
// at real-time pace without a sound card) when the default one does not open.

#include "media/output/AudioOutput.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace media {

struct SdlLibrary;
struct StreamIdentity;

class SdlOutput final : public AudioOutput {
public:
    // An open, paused device as close to `preferredRate` as the device likes (at exactly that rate, SDL
    // converting if need be, when `exactRate`), or nullptr when SDL is not installed or neither the default
    // driver nor the dummy one opens. With `onlyDriver`, through that SDL driver alone. The stream introduces
    // itself to the sound server as `identity` says (an empty field: SDL's own). Worker thread.
    static std::unique_ptr<SdlOutput> open(const StreamIdentity& identity, int preferredRate, bool exactRate = false,
                                           const std::string& onlyDriver = {});
    ~SdlOutput() override;
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    int sampleRate() const override { return m_sampleRate; }
    bool start(Mixer& mixer) override;
    void stop() override;
    // SDL reports the device stopped (its sound server went away: SDL then calls us no more), or nothing
    // has pulled the mix for a while although the device runs.
    bool lost() override;

    // The SDL driver in use, e.g. "pulseaudio" or "dummy".
    const std::string& driver() const { return m_driver; }

private:
    struct Key {
        explicit Key() = default;
    };

public:
    SdlOutput(Key, const SdlLibrary& sdl) : m_sdl(sdl) {}

private:
    static void feed(void* self, unsigned char* stream, int bytes);

    const SdlLibrary& m_sdl;
    unsigned m_device = 0;
    int m_sampleRate = 0;
    std::string m_driver;
    Mixer* m_mixer = nullptr;
    std::atomic<std::uint64_t> m_pulls{0};  // callbacks so far
    std::uint64_t m_pullsSeen = 0;          // what lost() saw last, and when it changed
    std::chrono::steady_clock::time_point m_pullsSeenAt;
};

}  // namespace media
