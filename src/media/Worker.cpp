/*
 * Turns play requests into voices on one background thread, so that file reading and decoder setup
 * stay off the caller's. Requests queue under m_mutex; in rounds the worker takes the batch, reads
 * and checks the files, and hands finished voices to the mixer, which gives spent ones back later.
 * MIDI requests that arrive while the soundfont still loads on a second thread wait in m_deferred.
 * m_wake rouses the worker, and m_round tells waiting callers that a round has ended.
 */
#include "media/Worker.h"

#include "media/MciError.h"
#include "media/MidiVoice.h"
#include "media/Mixer.h"
#include "media/Mp3Voice.h"
#include "media/PacedOutput.h"
#include "media/SdlOutput.h"
#include "media/Synth.h"

namespace media {
namespace {

// How often the worker looks for spent voices when no request wakes it.
constexpr auto kCollectPeriod = std::chrono::milliseconds(20);

}  // namespace

Worker::Worker(EngineConfig config, Mixer& mixer) : m_config(std::move(config)), m_mixer(mixer)
{
    // Settled before the thread starts, since the worker reads m_config without a lock.
    if (m_config.soundfont.empty()) m_config.soundfont = defaultSoundfontPath();
    m_thread = std::thread(&Worker::run, this);
}

Worker::~Worker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void Worker::submit(PlayRequest request)
{
    {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(request));
    }
    m_wake.notify_one();
}

void Worker::waitIdle()
{
    std::unique_lock lock(m_mutex);
    // m_busy covers requests already swapped out of the queues but still being handled; empty
    // queues alone would not mean idle.
    m_round.wait(lock, [this] { return m_started && m_requests.empty() && m_deferred.empty() && !m_busy; });
}

bool Worker::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // The condition runs with m_mutex held and is tested again after each round.
    return m_round.wait_for(lock, limit, [&] { return condition(); });
}

int Worker::sampleRate() const
{
    const std::lock_guard lock(m_mutex);
    return m_output ? m_output->sampleRate() : 0;
}

std::string Worker::outputName() const
{
    const std::lock_guard lock(m_mutex);
    return m_outputName;
}

SynthPool::State Worker::soundfontState() const
{
    const std::lock_guard lock(m_mutex);
    return m_pool ? m_pool->state() : SynthPool::State::Loading;
}

std::size_t Worker::synthsCreated() const
{
    const std::lock_guard lock(m_mutex);
    return m_pool ? m_pool->created() : 0;
}

void Worker::openOutput()
{
    // Built in locals and published under the lock at the end, so the accessors never wait for a
    // device to open.
    std::unique_ptr<AudioOutput> output;
    std::string name;
    switch (m_config.output) {
    case OutputKind::Manual:
        output = std::make_unique<ManualOutput>(m_config.sampleRate);
        name = "manual";
        break;
    case OutputKind::Paced:
        break;
    case OutputKind::System:
        if (auto sdl = SdlOutput::open(m_config.sampleRate)) {
            name = sdl->driver();
            output = std::move(sdl);
        }
        break;
    }
    if (!output) {
        output = std::make_unique<PacedOutput>(m_config.sampleRate);
        name = "paced";
    }
    // The mixer must know the rate before start() lets the output draw on it. The rate is the
    // output's own, which the synthesizers get too, not the configured one.
    m_mixer.configure(output->sampleRate());
    output->start(m_mixer);
    auto pool = std::make_unique<SynthPool>(m_config.soundfont, output->sampleRate(), m_config.synths);
    const std::lock_guard lock(m_mutex);
    m_output = std::move(output);
    m_outputName = std::move(name);
    m_pool = std::move(pool);
}

void Worker::run()
{
    openOutput();
    // Starts only after openOutput() has made m_pool, which this thread uses without the lock.
    m_loader = std::thread([this] {
        m_pool->load();
        { const std::lock_guard lock(m_mutex); }  // the worker is either waiting or will see the new state
        m_wake.notify_all();
    });
    std::unique_lock lock(m_mutex);
    m_started = true;
    m_round.notify_all();
    while (!m_stopping) {
        // The timeout is no error: a round with no requests still runs collect().
        m_wake.wait_for(lock, kCollectPeriod, [this] {
            return m_stopping || !m_requests.empty() ||
                   (!m_deferred.empty() && m_pool->state() != SynthPool::State::Loading);
        });
        if (m_stopping) break;
        std::deque<PlayRequest> batch;
        batch.swap(m_requests);
        std::vector<PlayRequest> ready;
        if (m_pool->state() != SynthPool::State::Loading) ready.swap(m_deferred);
        m_busy = true;
        // Files are read and voices made without the lock, so submit() is not held up by them.
        lock.unlock();

        // Comes first so that synthesizers from ended voices are free again for this round's MIDI
        // starts.
        collect();
        for (PlayRequest& request : ready) startMidi(request);
        for (PlayRequest& request : batch) handle(request);

        lock.lock();
        m_busy = false;
        m_round.notify_all();
    }
    lock.unlock();
    shutDown();
}

void Worker::shutDown()
{
    // The order matters: the output stops before the mixer is drained, the loader ends before its
    // pool goes, and every voice returns its synthesizer before the pool is destroyed.
    m_output->stop();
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
    // Stored before the status, whose release order lets a reader that sees Failed also see the
    // reason.
    request.control->error.store(error);
    request.control->status.store(PlaybackStatus::Failed, std::memory_order_release);
}

void Worker::handle(PlayRequest& request)
{
    if (request.control->closeRequested.load()) return;
    const int readError = readSoundFile(request.path, request.bytes);
    if (readError != Ok) return fail(request, readError);
    if (request.kind == SoundKind::Mpeg) {
        auto voice = std::make_unique<Mp3Voice>(request.control);
        const int error = voice->open(std::move(request.bytes), m_output->sampleRate());
        if (error != Ok) return fail(request, error);
        return deliver(std::move(voice));
    }
    const std::optional<MidiInfo> info = inspectMidi(request.bytes.data(), request.bytes.size());
    if (!info) return fail(request, UnplayableFile);
    request.midi = *info;
    if (m_pool->state() == SynthPool::State::Loading) {
        const std::lock_guard lock(m_mutex);
        // The request keeps its bytes and parsed info, so the file is not read again once the
        // soundfont is there.
        m_deferred.push_back(std::move(request));
        return;
    }
    startMidi(request);
}

void Worker::startMidi(PlayRequest& request)
{
    // Checked again because a deferred request may have been closed while it waited.
    if (request.control->closeRequested.load()) return;
    std::unique_ptr<Synth> synth = m_pool->acquire();  // nullptr when the soundfont did not load
    if (!synth) return fail(request, UnplayableFile);
    auto voice = std::make_unique<MidiVoice>(request.control, std::move(synth), m_output->sampleRate());
    const int error = voice->start(request.bytes, request.midi);
    if (error != Ok) {
        recycle(std::move(voice));
        return fail(request, error);
    }
    deliver(std::move(voice));
}

void Worker::deliver(std::unique_ptr<Voice> voice)
{
    // A new voice queues behind any already waiting, even if the mixer has room again, so voices
    // enter in order. A refused voice stays with the caller.
    if (m_overflow.empty() && m_mixer.submit(voice)) return;
    m_overflow.push_back(std::move(voice));
}

void Worker::recycle(std::unique_ptr<Voice> voice)
{
    if (!voice) return;
    if (std::unique_ptr<Synth> synth = voice->takeSynth()) m_pool->release(std::move(synth));
}

// Taking retired voices out comes before retrying the overflow, which goes front first and stops
// at the first refusal.
void Worker::collect()
{
    while (std::unique_ptr<Voice> voice = m_mixer.takeRetired()) recycle(std::move(voice));
    while (!m_overflow.empty() && m_mixer.submit(m_overflow.front())) m_overflow.erase(m_overflow.begin());
}

}  // namespace media
