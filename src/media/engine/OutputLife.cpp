#include "media/engine/OutputLife.h"

#include "media/mix/Mixer.h"
#include "media/output/PacedOutput.h"
#include "media/output/SdlOutput.h"
#include "media/system/SoundLog.h"
#include "media/system/ThreadPolicy.h"

#include <algorithm>

namespace media {
namespace {

// How often the worker asks an open output whether it has been lost.
constexpr auto kLossCheck = std::chrono::milliseconds(100);

}  // namespace

OutputLife::OutputLife(const EngineConfig& config, Mixer& mixer, WakeSignal& wake)
    : m_config(config),
      m_mixer(mixer),
      m_wake(wake)
{}

void OutputLife::open(bool tryDevice)
{
    std::unique_ptr<AudioOutput> output;
    std::string name;
    const int rate = m_rate > 0 ? m_rate : m_config.sampleRate;  // a reopened output asks for the rate it had
    const bool wasRecovering = m_recovering;
    m_sleeps = true;
    if (tryDevice && m_config.madeOutput.make) {
        output = m_config.madeOutput.make(rate);
        name = m_config.madeOutput.name;
        m_sleeps = !output || m_config.madeOutput.closesWhenSilent;
    } else if (tryDevice && m_config.output == OutputKind::System) {
        // Reopened, it keeps its rate: the soundfont's synthesizers and the voices are made for it. After a
        // loss, only the lost driver will do: SDL's next choice would be another sound system, or silence.
        if (auto sdl = SdlOutput::open(m_config.stream, rate, m_rate > 0, m_lostDriver)) {
            name = sdl->driver();
            output = std::move(sdl);
        }
    }
    if (m_recovering && !output) {
        // The stand-in keeps time until the next attempt, each one later than the one before.
        m_retryDelay = m_onStandIn ? std::min(2 * m_retryDelay, m_config.outputRetryLimit) : m_config.outputRetry;
        m_retryAt = Clock::now() + m_retryDelay;
        m_onStandIn = true;
    } else if (m_recovering) {
        m_recovering = false;
        m_onStandIn = false;
        m_lostDriver.clear();
    }
    if (!output) {
        output = std::make_unique<PacedOutput>(rate, m_config.startThread);
        name = "paced";
    }
    m_mixer.configure(output->sampleRate(), &m_wake);
    const bool started = output->start(m_mixer);
    // The stand-in that keeps time while a lost output is away is no news: its coming back is.
    if (started && (!wasRecovering || !m_recovering)) {
        const SoundEventKind kind = wasRecovering ? SoundEventKind::OutputMadeAgain : SoundEventKind::OutputOpened;
        reportSoundWith([&] { return SoundEvent{kind, name, std::to_string(output->sampleRate())}; });
    }
    if (!started) {
        // No thread for the stand-in either: the sound stays off, the voices are made for the rate asked
        // for, and the next play tries again.
        m_rate = rate;
        show();
        return;
    }
    m_rate = output->sampleRate();
    m_output = std::move(output);
    m_name = std::move(name);
    show();
}

void OutputLife::show()
{
    const MutexLock lock(m_mutex);
    m_shown = Shown{m_name, m_rate, m_output != nullptr};
}

void OutputLife::ensureOpen()
{
    if (m_output) return;
    reopen(true);
}

void OutputLife::reopen(bool tryDevice)
{
    if (m_output) close();
    becomeOrdinaryThread();
    open(tryDevice);
    becomeBatchThread();
}

void OutputLife::close()
{
    m_output->stop();
    m_output.reset();
    show();
}

void OutputLife::stop()
{
    if (m_output) m_output->stop();
}

void OutputLife::watch()
{
    if (m_onStandIn) {
        if (Clock::now() >= m_retryAt) reopen(true);
    } else if (m_output && m_output->lost()) {
        // Nothing is heard until the output is made again: first a short wait, so that a sound server that
        // restarts has time to come back.
        m_recovering = true;
        m_lostDriver = m_name;
        reportSoundWith([&] { return SoundEvent{SoundEventKind::OutputLost, m_name, {}}; });
        reopen(false);
    }
}

void OutputLife::closeWhenQuiet(bool playing, Clock::time_point now)
{
    m_quiet = look(m_quiet, m_output && m_sleeps && !playing, now);
    if (isDue(m_quiet, m_config.outputIdle, now)) {
        reportSoundWith([&] { return SoundEvent{SoundEventKind::OutputClosed, m_name, {}}; });
        close();
        m_quiet.quiet = false;
        m_onStandIn = false;  // a lost output is tried again at the next play
    }
}

std::optional<OutputLife::Clock::time_point> OutputLife::nextLook(Clock::time_point now) const
{
    std::optional<Clock::time_point> check;  // the stand-in's next attempt, or the next look for a loss
    if (m_onStandIn)
        check = m_retryAt;
    else if (m_output)
        check = now + kLossCheck;
    return earliest(dueAt(m_quiet, m_config.outputIdle), check);
}

int OutputLife::sampleRate() const
{
    const MutexLock lock(m_mutex);
    return m_shown.rate;
}

std::string OutputLife::name() const
{
    const MutexLock lock(m_mutex);
    return m_shown.name;
}

bool OutputLife::isOpen() const
{
    const MutexLock lock(m_mutex);
    return m_shown.open;
}

}  // namespace media
