#include "media/engine/Worker.h"

#include "media/MciError.h"
#include "media/midi/MidiVoice.h"
#include "media/midi/Synth.h"
#include "media/mix/Mixer.h"
#include "media/mp3/Mp3Voice.h"
#include "media/system/ThreadPolicy.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace media {
namespace {

// How often the worker retries voices that found the mixer's queue full (hundreds loading at once).
constexpr auto kOverflowRetry = std::chrono::milliseconds(20);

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
}

bool Worker::stop(std::chrono::milliseconds limit)
{
    requestStop();
    if (!m_rounds.waitFinished(limit)) return false;
    if (m_thread.joinable()) m_thread.join();
    return true;
}

SynthPool::State Worker::soundfontState() const
{
    const std::lock_guard lock(m_poolMutex);
    return m_pool ? m_pool->state() : SynthPool::State::Loading;
}

std::size_t Worker::synthsCreated() const
{
    const std::lock_guard lock(m_poolMutex);
    return m_pool ? m_pool->created() : 0;
}

std::size_t Worker::synthsLent() const
{
    const std::lock_guard lock(m_poolMutex);
    return m_pool ? m_pool->lent() : 0;
}

void Worker::run()
{
    serve();
    m_rounds.finished();
}

void Worker::serve()
{
    static_cast<void>(m_openSoon.tryAcquireFor(m_config.outputHold));
    if (m_stopping.load()) return;  // gone before it needed a sound: nothing was opened, nothing to close
    m_output.open();  // first: the audio thread that SDL starts takes the policy of the thread that opens it
    becomeBatchThread();
    {
        const std::lock_guard lock(m_poolMutex);
        m_pool = std::make_unique<SynthPool>(m_config.soundfont, m_output.rate(), m_config.synths);
    }
    m_loader = std::make_unique<SoundfontLoader>(*m_pool, m_config.soundfontDelay, m_stopping, m_signal);
    m_rounds.started();
    releaseWhenIdle();  // starts the clock on an output that nothing plays through yet
    while (!m_stopping.load()) {
        waitForWork();
        if (m_stopping.load()) break;
        serveRound();
    }
    shutDown();
}

void Worker::serveRound()
{
    std::vector<std::unique_ptr<PlayRequest>> batch;
    m_requests.takeAll(batch);
    std::vector<std::unique_ptr<PlayRequest>> ready = takeReady();
    collect();
    m_output.watch();
    for (auto& request : ready) startMidi(*request);
    std::size_t done = ready.size();
    for (auto& request : batch) done += handle(std::move(request)) ? 1 : 0;
    releaseWhenIdle();
    m_rounds.roundDone(done);
}

std::vector<std::unique_ptr<PlayRequest>> Worker::takeReady()
{
    std::vector<std::unique_ptr<PlayRequest>> ready;
    const auto waiting = std::stable_partition(m_deferred.begin(), m_deferred.end(), [this](const auto& request) {
        return !m_pool->covers(request->midi.programs);
    });
    ready.insert(ready.end(), std::make_move_iterator(waiting), std::make_move_iterator(m_deferred.end()));
    m_deferred.erase(waiting, m_deferred.end());
    return ready;
}

void Worker::waitForWork()
{
    // Requests, the soundfont and the mixer's spent voices all wake the worker; by itself it looks again
    // only for voices waiting for room in the mixer's queue and when something silent is due to go.
    const auto now = Clock::now();
    std::optional<Clock::time_point> due;
    const auto dueBy = [&due](std::optional<Clock::time_point> at) {
        if (at) due = due ? std::min(*due, *at) : *at;
    };
    if (!m_overflow.empty()) dueBy(now + kOverflowRetry);
    dueBy(dueAt(m_midiQuiet, m_config.midiKeep));
    if (const auto since = unusedSynthSince()) dueBy(*since + m_config.midiKeep);
    dueBy(m_output.nextLook(now));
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
    m_midiQuiet = look(m_midiQuiet, midiIdle, now);
    if (isDue(m_midiQuiet, m_config.midiKeep, now)) {
        m_pool->unload();
        m_midiQuiet.quiet = false;
    }
    // While other MIDI plays on, a synthesizer nothing has used for as long goes by itself.
    if (const auto since = unusedSynthSince(); since && now - *since >= m_config.midiKeep)
        m_pool->freeUnusedSince(now - m_config.midiKeep);
    m_output.closeWhenQuiet(m_outstanding != 0 || !m_overflow.empty() || !m_deferred.empty(), now);
}

void Worker::shutDown()
{
    m_output.stop();
    m_loader.reset();  // wakes the loading thread, which sees the stop, and waits for it
    collect();
    for (auto& voice : m_mixer.drain()) recycle(std::move(voice));
    for (auto& voice : m_overflow) recycle(std::move(voice));
    m_overflow.clear();
    const std::lock_guard lock(m_poolMutex);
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
        const int error = voice->open(std::move(request.bytes), m_output.rate());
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
    m_output.ensureOpen();  // now, so that it is running by the time the soundfont has loaded
    if (!m_pool->covers(info->programs)) {
        // The loading thread loads the soundfont, or the part of it the song needs, while other sounds play.
        m_pool->want(info->programs);
        m_loader->ask();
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
        auto voice = std::make_unique<MidiVoice>(request.control, std::move(synth), m_output.rate());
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
    m_output.ensureOpen();  // a play that fails before this point leaves a closed output closed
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
