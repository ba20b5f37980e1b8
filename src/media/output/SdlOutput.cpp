#include "media/output/SdlOutput.h"

#include "media/mix/Mixer.h"
#include "media/output/SdlLibrary.h"
#include "media/output/StreamIdentity.h"
#include "media/system/SharedLibrary.h"

#include <mutex>
#include <utility>
#include <vector>

namespace media {
namespace {

// The device's block: a play reaches the mix within one of them (10.7 ms at 48 kHz). It is the mixer's
// own block, so each callback renders exactly one.
constexpr Uint16 kDeviceFrames = 512;
// How long a running device may go without pulling the mix before it counts as lost: about two hundred
// times its buffer's length.
constexpr auto kStall = std::chrono::seconds(2);

void discardAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// SDL probes ALSA when no sound server runs, and libasound prints its failures straight to stderr.
// SDL loads the same libasound, so a handler installed here silences it; the library stays loaded.
void silenceAlsaLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const SharedLibrary alsa("libasound.so.2");  // never closed: SDL uses the same library
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        int (*setHandler)(Handler) = nullptr;
        if (alsa.bind(setHandler, "snd_lib_error_set_handler")) setHandler(&discardAlsaMessage);
    });
}

// The identity as SDL's audio hints (a variable the user set in the environment still wins).
void applyStreamHints(const SdlLibrary& sdl, const StreamIdentity& identity)
{
    const std::pair<const char*, const std::string*> hints[] = {
        {SDL_HINT_AUDIO_DEVICE_APP_NAME, &identity.application},
        {SDL_HINT_AUDIO_DEVICE_STREAM_NAME, &identity.stream},
        {SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, &identity.role},
    };
    for (const auto& [name, value] : hints) {
        if (!value->empty()) sdl.SDL_SetHint(name, value->c_str());
    }
}

}  // namespace

std::unique_ptr<SdlOutput> SdlOutput::open(const StreamIdentity& identity, int preferredRate, bool exactRate,
                                           const std::string& onlyDriver)
{
    const SdlLibrary* sdl = media::sdl();
    if (sdl == nullptr) return nullptr;
    silenceAlsaLog();
    // SDL would otherwise turn SIGINT and SIGTERM into quit events that nobody reads, and the program
    // could no longer be stopped by them.
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    auto output = std::make_unique<SdlOutput>(Key{}, *sdl);
    // The sound server learns the program's name as SDL connects, in the init and the open; its icon and
    // role came with the environment.
    applyStreamHints(*sdl, identity);
    // The default driver, then the dummy one; or the one asked for alone.
    const std::vector<std::string> drivers =
        onlyDriver.empty() ? std::vector<std::string>{"", "dummy"} : std::vector<std::string>{onlyDriver};
    for (const std::string& driver : drivers) {
        if (!driver.empty()) sdl->SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        const bool initialised = sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!driver.empty()) sdl->SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!initialised) continue;
        SDL_AudioSpec want{};
        want.freq = preferredRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = kDeviceFrames;
        want.callback = &SdlOutput::feed;
        want.userdata = output.get();
        SDL_AudioSpec have{};
        // Format and channels stay ours (SDL converts); the rate is the device's, so SDL does not resample,
        // unless the caller's voices are already made for a rate.
        const int changes = exactRate ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE;
        output->m_device = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, &have, changes);
        if (output->m_device != 0) {
            output->m_sampleRate = have.freq;
            const char* driver = sdl->SDL_GetCurrentAudioDriver();
            output->m_driver = driver != nullptr ? driver : "";
            return output;
        }
        sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return nullptr;
}

SdlOutput::~SdlOutput() { stop(); }

void SdlOutput::feed(void* self, unsigned char* stream, int bytes)
{
    auto& output = *static_cast<SdlOutput*>(self);
    output.m_mixer->render(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
    output.m_pulls.fetch_add(1, std::memory_order_relaxed);
}

bool SdlOutput::start(Mixer& mixer)
{
    if (m_device == 0) return false;
    m_mixer = &mixer;
    m_pullsSeenAt = std::chrono::steady_clock::now();
    m_sdl.SDL_PauseAudioDevice(m_device, 0);  // the audio thread runs since the open
    return true;
}

bool SdlOutput::lost()
{
    if (m_device == 0 || m_mixer == nullptr) return false;
    if (m_sdl.SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED) return true;
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t pulls = m_pulls.load(std::memory_order_relaxed);
    if (pulls != m_pullsSeen) {
        m_pullsSeen = pulls;
        m_pullsSeenAt = now;
        return false;
    }
    return now - m_pullsSeenAt >= kStall;
}

void SdlOutput::stop()
{
    if (m_device == 0) return;
    m_sdl.SDL_CloseAudioDevice(m_device);  // waits for a callback in progress
    m_device = 0;
    m_sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Nothing else in the program uses SDL; its hints and bookkeeping go with the last subsystem.
    if (m_sdl.SDL_WasInit(SDL_INIT_EVERYTHING) == 0) m_sdl.SDL_Quit();
}

}  // namespace media
