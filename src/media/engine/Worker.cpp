#include "media/engine/Worker.h"

#include "media/MciError.h"
#include "media/midi/MidiVoice.h"
#include "media/midi/Synth.h"
#include "media/mix/Mixer.h"
#include "media/mp3/Mp3Voice.h"
#include "media/output/PacedOutput.h"
#include "media/output/SdlOutput.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <optional>

#include <pthread.h>
#include <sched.h>

namespace media {
namespace {

// How often the worker retries voices that found the mixer's queue full (hundreds loading at once).
constexpr auto kOverflowRetry = std::chrono::milliseconds(20);
// How often the worker asks an open output whether it has been lost.
constexpr auto kLossCheck = std::chrono::milliseconds(100);

// A play wakes the worker; as a batch thread it never preempts the calling thread on that wake-up,
// which would otherwise wait for the whole file load to finish before its play call returns.
void becomeBatchThread()
{
    sched_param none{};
    static_cast<void>(pthread_setschedparam(pthread_self(), SCHED_BATCH, &none));
}

// The audio thread that SDL starts takes the policy of the thread that opens the output: an ordinary one.
void becomeOrdinaryThread()
{
    sched_param none{};
    static_cast<void>(pthread_setschedparam(pthread_self(), SCHED_OTHER, &none));
}

}  // namespace

Worker::Worker(EngineConfig config, Mixer& mixer) : m_config(std::move(config)), m_mixer(mixer)
{
    if (m_config.soundfont.empty()) m_config.soundfont = defaultSoundfontPath();
    m_thread = std::thread(&Worker::run, this);
}

Worker::~Worker()
{
    requestStop();
    if (m_thread.joinable()) m_thread.join();
}

void Worker::requestStop()
{
    m_stopping.store(true);
    m_signal.release();
    m_openSoon.release();
    m_loadSoon.release();
}

bool Worker::stop(std::chrono::milliseconds limit)
{
    requestStop();
    {
        std::unique_lock lock(m_mutex);
        if (!m_round.wait_for(lock, limit, [this] { return m_finished; })) return false;
    }
    if (m_thread.joinable()) m_thread.join();
    return true;
}

void Worker::submit(PlayRequest request)
{
    auto boxed = std::make_unique<PlayRequest>(std::move(request));
    m_submitted.fetch_add(1);  // before the push, so that the handled count never runs ahead
    if (!m_incoming.push(boxed)) {
        const std::lock_guard lock(m_mutex);
        m_spilled.push_back(std::move(*boxed));
    }
    m_signal.release();
}

void Worker::takeRequests(std::vector<std::unique_ptr<PlayRequest>>& batch)
{
    for (std::unique_ptr<PlayRequest> request; m_incoming.pop(request);) batch.push_back(std::move(request));
    const std::lock_guard lock(m_mutex);
    for (PlayRequest& request : m_spilled) batch.push_back(std::make_unique<PlayRequest>(std::move(request)));
    m_spilled.clear();
}

void Worker::openOutput(bool tryDevice)
{
    std::unique_ptr<AudioOutput> output;
    std::string name;
    const int rate = m_rate > 0 ? m_rate : m_config.sampleRate;  // a reopened output asks for the rate it had
    m_outputSleeps = true;
    if (tryDevice && m_config.madeOutput.make) {
        output = m_config.madeOutput.make(rate);
        name = m_config.madeOutput.name;
        m_outputSleeps = !output || m_config.madeOutput.closesWhenSilent;
    } else if (tryDevice && m_config.output == OutputKind::System) {
        // Reopened, it keeps its rate: the soundfont's synthesizers and the voices are made for it. After a
        // loss, only the lost driver will do: SDL's next choice would be another sound system, or silence.
        if (auto sdl = SdlOutput::open(rate, m_rate > 0, m_lostDriver)) {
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
        output = std::make_unique<PacedOutput>(rate);
        name = "paced";
    }
    m_mixer.configure(output->sampleRate(), &m_signal);
    output->start(m_mixer);
    const std::lock_guard lock(m_mutex);
    m_rate = output->sampleRate();
    m_output = std::move(output);
    m_outputName = std::move(name);
}

void Worker::ensureOutput()
{
    if (m_output) return;
    reopenOutput(true);
}

void Worker::reopenOutput(bool tryDevice)
{
    if (m_output) closeOutput();
    becomeOrdinaryThread();
    openOutput(tryDevice);
    becomeBatchThread();
}

void Worker::closeOutput()
{
    m_output->stop();
    const std::lock_guard lock(m_mutex);
    m_output.reset();
}

void Worker::watchOutput()
{
    if (m_onStandIn) {
        if (Clock::now() >= m_retryAt) reopenOutput(true);
    } else if (m_output && m_output->lost()) {
        // Nothing is heard until the output is made again: first a short wait, so that a sound server that
        // restarts has time to come back.
        m_recovering = true;
        m_lostDriver = m_outputName;
        reopenOutput(false);
    }
}

void Worker::loadWhenAsked()
{
    becomeBatchThread();
    // Unless told to wait for a MIDI play, the soundfont loads once the program has drawn its first window.
    if (m_config.soundfontDelay == EngineConfig::kNever)
        m_loadSoon.acquire();
    else
        static_cast<void>(m_loadSoon.tryAcquireFor(m_config.soundfontDelay));
    // The first time the soundfont loads even when no MIDI play has asked for it yet.
    for (bool first = true; !m_stopping.load(); first = false) {
        if (m_pool->load(first)) m_signal.release();  // MIDI plays that waited for it can go now
        m_loadSoon.acquire();
    }
}

void Worker::run()
{
    serve();
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_round.notify_all();
}

void Worker::serve()
{
    static_cast<void>(m_openSoon.tryAcquireFor(m_config.outputHold));
    if (m_stopping.load()) return;  // gone before it needed a sound: nothing was opened, nothing to close
    openOutput();  // first: the audio thread that SDL starts takes the policy of the thread that opens it
    becomeBatchThread();
    {
        const std::lock_guard lock(m_mutex);
        m_pool = std::make_unique<SynthPool>(m_config.soundfont, m_rate, m_config.synths);
    }
    m_loader = std::thread(&Worker::loadWhenAsked, this);
    {
        const std::lock_guard lock(m_mutex);
        m_started = true;
    }
    m_round.notify_all();
    releaseWhenIdle();  // starts the clock on an output that nothing plays through yet
    while (!m_stopping.load()) {
        waitForWork();
        if (m_stopping.load()) break;
        std::vector<std::unique_ptr<PlayRequest>> batch;
        takeRequests(batch);
        // MIDI plays that waited for the soundfont, or for a part of it, and have it now.
        std::vector<std::unique_ptr<PlayRequest>> ready;
        const auto waiting = std::stable_partition(m_deferred.begin(), m_deferred.end(), [this](const auto& request) {
            return !m_pool->covers(request->midi.programs);
        });
        ready.insert(ready.end(), std::make_move_iterator(waiting), std::make_move_iterator(m_deferred.end()));
        m_deferred.erase(waiting, m_deferred.end());

        collect();
        watchOutput();
        for (auto& request : ready) startMidi(*request);
        std::size_t done = ready.size();
        for (auto& request : batch) done += handle(std::move(request)) ? 1 : 0;
        releaseWhenIdle();
        {
            const std::lock_guard lock(m_mutex);
            m_handled += done;
        }
        m_round.notify_all();
    }
    shutDown();
}

void Worker::waitForWork()
{
    // Requests, the soundfont and the mixer's spent voices all wake the worker; by itself it looks again
    // only for voices waiting for room in the mixer's queue and when something silent is due to go.
    std::optional<Clock::time_point> due;
    const auto dueBy = [&due](Clock::time_point at) { due = due ? std::min(*due, at) : at; };
    if (!m_overflow.empty()) dueBy(Clock::now() + kOverflowRetry);
    if (m_midiWasIdle && m_config.midiKeep != EngineConfig::kNever) dueBy(m_midiQuietSince + m_config.midiKeep);
    if (const auto since = unusedSynthSince()) dueBy(*since + m_config.midiKeep);
    if (m_outputWasIdle && m_config.outputIdle != EngineConfig::kNever) dueBy(m_outputQuietSince + m_config.outputIdle);
    if (m_onStandIn)
        dueBy(m_retryAt);
    else if (m_output)
        dueBy(Clock::now() + kLossCheck);
    if (!due) return m_signal.acquire();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
    static_cast<void>(m_signal.tryAcquireFor(std::max(left, std::chrono::milliseconds(1))));
}

std::optional<Worker::Clock::time_point> Worker::unusedSynthSince() const
{
    if (m_config.midiKeep == EngineConfig::kNever || m_pool->state() != SynthPool::State::Ready) return std::nullopt;
    return m_pool->unusedSince();
}

void Worker::releaseWhenIdle()
{
    const auto now = Clock::now();
    const bool midiIdle = m_pool->state() == SynthPool::State::Ready && m_pool->lent() == 0 && m_deferred.empty();
    if (!midiIdle || !m_midiWasIdle) m_midiQuietSince = now;
    m_midiWasIdle = midiIdle;
    if (midiIdle && m_config.midiKeep != EngineConfig::kNever && now - m_midiQuietSince >= m_config.midiKeep) {
        m_pool->unload();
        m_midiWasIdle = false;
    }
    // While other MIDI plays on, a synthesizer nothing has used for as long goes by itself.
    if (const auto since = unusedSynthSince(); since && now - *since >= m_config.midiKeep)
        m_pool->freeUnusedSince(now - m_config.midiKeep);

    const bool outputIdle =
        m_output && m_outputSleeps && m_outstanding == 0 && m_overflow.empty() && m_deferred.empty();
    if (!outputIdle || !m_outputWasIdle) m_outputQuietSince = now;
    m_outputWasIdle = outputIdle;
    if (outputIdle && m_config.outputIdle != EngineConfig::kNever && now - m_outputQuietSince >= m_config.outputIdle) {
        closeOutput();
        m_outputWasIdle = false;
        m_onStandIn = false;  // a lost output is tried again at the next play
    }
}

void Worker::shutDown()
{
    if (m_output) m_output->stop();
    m_loadSoon.release();
    if (m_loader.joinable()) m_loader.join();
    collect();
    for (auto& voice : m_mixer.drain()) recycle(std::move(voice));
    for (auto& voice : m_overflow) recycle(std::move(voice));
    m_overflow.clear();
    const std::lock_guard lock(m_mutex);
    m_pool.reset();
}

void Worker::fail(PlayRequest& request, int error)
{
    request.control->error.store(error);
    request.control->status.store(PlaybackStatus::Failed, std::memory_order_release);
}

bool Worker::handle(std::unique_ptr<PlayRequest> boxed)
{
    PlayRequest& request = *boxed;
    if (request.control->closeRequested.load()) return true;
    const int readError = readSoundFile(request.path, request.bytes, maxFileBytes(request.kind));
    if (readError != Ok) {
        fail(request, readError);
        return true;
    }
    if (request.kind == SoundKind::Mpeg) {
        auto voice = std::make_unique<Mp3Voice>(request.control);
        const int error = voice->open(std::move(request.bytes), m_rate);
        if (error != Ok) {
            fail(request, error);
            return true;
        }
        deliver(std::move(voice));
        return true;
    }
    const std::optional<MidiInfo> info = inspectMidi(request.bytes.data(), request.bytes.size());
    if (!info) {
        fail(request, UnplayableFile);
        return true;
    }
    request.midi = *info;
    ensureOutput();  // now, so that it is running by the time the soundfont has loaded
    if (!m_pool->covers(info->programs)) {
        // The loading thread loads the soundfont, or the part of it the song needs, while other sounds play.
        m_pool->want(info->programs);
        m_loadSoon.release();
        m_deferred.push_back(std::move(boxed));
        return false;
    }
    startMidi(request);
    return true;
}

void Worker::startMidi(PlayRequest& request)
{
    if (request.control->closeRequested.load()) return;
    try {
        std::unique_ptr<Synth> synth = m_pool->acquire();  // nullptr when the soundfont did not load
        if (!synth) return fail(request, UnplayableFile);
        auto voice = std::make_unique<MidiVoice>(request.control, std::move(synth), m_rate);
        const int error = voice->start(request.bytes);
        if (error != Ok) {
            recycle(std::move(voice));
            return fail(request, error);
        }
        deliver(std::move(voice));
    } catch (const std::bad_alloc&) {
        fail(request, UnplayableFile);  // no memory for this song: it stays silent, nothing else changes
    }
}

void Worker::deliver(std::unique_ptr<Voice> voice)
{
    ensureOutput();  // a play that fails before this point leaves a closed output closed
    ++m_outstanding;
    if (m_overflow.empty() && m_mixer.submit(voice)) return;
    m_overflow.push_back(std::move(voice));
}

void Worker::recycle(std::unique_ptr<Voice> voice)
{
    if (!voice) return;
    if (std::unique_ptr<Synth> synth = voice->takeSynth()) m_pool->release(std::move(synth));
}

void Worker::collect()
{
    while (std::unique_ptr<Voice> voice = m_mixer.takeRetired()) {
        recycle(std::move(voice));
        --m_outstanding;
    }
    while (!m_overflow.empty() && m_mixer.submit(m_overflow.front())) m_overflow.erase(m_overflow.begin());
}

}  // namespace media
