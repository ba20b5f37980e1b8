#include "media/engine/Worker.h"

#include "media/MciError.h"
#include "media/midi/MidiSequence.h"
#include "media/midi/MidiVoice.h"
#include "media/midi/Synth.h"
#include "media/mix/Mixer.h"
#include "media/mp3/Mp3Voice.h"
#include "media/system/SoundLog.h"
#include "media/system/ThreadPolicy.h"
#include "media/system/ThreadStart.h"

#include <algorithm>
#include <new>

namespace media {
namespace {

// How often the worker retries voices that found the mixer's queue full (hundreds loading at once).
constexpr auto kOverflowRetry = std::chrono::milliseconds(20);

void report(SoundEventKind kind, const std::string& path, std::string detail = {})
{
    reportSoundWith([&] { return SoundEvent{kind, path, std::move(detail)}; });
}

// A voice the mixer has let go: it ended by itself, or it was closed (while it sounded, or before).
void reportEnd(Voice& voice)
{
    const PlaybackControl& control = voice.control();
    const bool closed = control.closeRequested.load() || control.status.load() != PlaybackStatus::Finished;
    report(closed ? SoundEventKind::Closed : SoundEventKind::Finished, control.path);
}

// A file that did not read, as the reader found it.
void reportUnread(const std::string& path, int error, std::string why)
{
    const SoundEventKind kind = error == FileNotFound     ? SoundEventKind::NotFound
                                : error == UnreadableFile ? SoundEventKind::Unreadable
                                                          : SoundEventKind::Refused;
    report(kind, path, std::move(why));
}

}  // namespace

Worker::Worker(EngineConfig config, Mixer& mixer) : m_config(std::move(config)), m_mixer(mixer)
{
    if (m_config.soundfont.empty()) m_config.soundfont = defaultSoundfontPath();
    startRunning();
}

bool Worker::startRunning()
{
    if (m_stopping.load()) return m_thread.joinable();  // shut down: no worker is started again
    if (!m_thread.joinable()) m_thread = startThread(m_config.startThread, ThreadRole::Worker, [this] { run(); });
    return m_thread.joinable();
}

void Worker::submit(PlayRequest request)
{
    // Without its thread the engine is silent: the play fails at once, and the next one tries again.
    if (!startRunning()) return fail(request, DeviceNotReady);
    m_requests.submit(std::move(request));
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
    if (!m_thread.joinable()) return true;  // it never started: nothing to wait for
    if (!m_rounds.waitFinished(limit)) return false;
    if (m_thread.joinable()) m_thread.join();
    return true;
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
    m_midi.start(m_output.rate());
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
    // MIDI plays that waited for the soundfont, or for a part of it, and have it now.
    std::vector<std::unique_ptr<PlayRequest>> ready = m_midi.takeReady();
    collect();
    m_output.watch();
    for (auto& request : ready) startMidi(*request);
    std::size_t done = ready.size();
    for (auto& request : batch) done += handle(std::move(request)) ? 1 : 0;
    releaseWhenIdle();
    m_rounds.roundDone(done);
}

void Worker::waitForWork()
{
    // Requests, the soundfont and the mixer's spent voices all wake the worker; by itself it looks again
    // only for voices waiting for room in the mixer's queue and when something silent is due to go.
    const auto now = Clock::now();
    std::optional<Clock::time_point> due = earliest(m_midi.nextLook(), m_output.nextLook(now));
    if (!m_overflow.empty()) due = earliest(due, now + kOverflowRetry);
    if (!due) return m_signal.acquire();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
    static_cast<void>(m_signal.tryAcquireFor(std::max(left, std::chrono::milliseconds(1))));
}

void Worker::releaseWhenIdle()
{
    const auto now = Clock::now();
    m_midi.releaseWhenIdle(now);
    m_output.closeWhenQuiet(m_outstanding != 0 || !m_overflow.empty() || m_midi.anyWaiting(), now);
}

void Worker::shutDown()
{
    m_output.stop();
    m_midi.stopLoading();  // wakes the loading thread, which sees the stop, and waits for it
    collect();
    // What still sounds goes with the engine, closed by its owner on the way out.
    for (auto& voice : m_mixer.drain()) {
        reportEnd(*voice);
        recycle(std::move(voice));
    }
    for (auto& voice : m_overflow) {
        reportEnd(*voice);
        recycle(std::move(voice));
    }
    m_overflow.clear();
    m_midi.free();
}

void Worker::fail(PlayRequest& request, int error)
{
    request.control->error.store(error);
    request.control->status.store(PlaybackStatus::Failed, std::memory_order_release);
}

bool Worker::handle(std::unique_ptr<PlayRequest> boxed)
{
    PlayRequest& request = *boxed;
    if (request.control->closeRequested.load()) {
        report(SoundEventKind::Closed, request.control->path);
        return true;
    }
    // The reasons are worded only for a log that reads them.
    const bool logged = soundLogSet();
    std::string why;
    const int readError =
        readSoundFile(request.path, request.bytes, maxFileBytes(request.kind), logged ? &why : nullptr);
    if (readError != Ok) {
        reportUnread(request.control->path, readError, std::move(why));
        fail(request, readError);
        return true;
    }
    if (request.kind == SoundKind::Mpeg) {
        auto voice = std::make_unique<Mp3Voice>(request.control);
        const int error = voice->open(std::move(request.bytes), m_output.rate(), logged ? &why : nullptr);
        if (error != Ok) {
            report(SoundEventKind::Refused, request.control->path, std::move(why));
            fail(request, error);
            return true;
        }
        deliver(std::move(voice));
        return true;
    }
    std::optional<MidiSequence::Inspected> inspected =
        MidiSequence::inspected(request.bytes.data(), request.bytes.size(), m_output.rate(), logged ? &why : nullptr);
    if (!inspected) {
        report(SoundEventKind::Refused, request.control->path, std::move(why));
        fail(request, UnplayableFile);
        return true;
    }
    request.midi = inspected->info;
    request.sequence = std::move(inspected->sequence);
    m_output.ensureOpen();  // now, so that it is running by the time the soundfont has loaded
    if (!m_midi.covers(request.midi.programs)) {
        if (m_midi.wait(boxed)) return false;
        fail(request, DeviceNotReady);  // no loading thread: this song is silent
        return true;
    }
    startMidi(request);
    return true;
}

void Worker::startMidi(PlayRequest& request)
{
    if (request.control->closeRequested.load()) {
        report(SoundEventKind::Closed, request.control->path);
        return;
    }
    try {
        std::unique_ptr<Synth> synth = m_midi.acquire();  // nullptr when the soundfont did not load
        if (!synth) {
            report(SoundEventKind::Silent, request.control->path, "no soundfont is loaded");
            return fail(request, UnplayableFile);
        }
        auto voice = std::make_unique<MidiVoice>(request.control, std::move(synth), m_output.rate());
        voice->handBackTo([this](std::unique_ptr<Synth> spent) { m_midi.release(std::move(spent)); });
        const int error = voice->start(std::move(request.sequence));
        if (error != Ok) {
            recycle(std::move(voice));
            report(SoundEventKind::Refused, request.control->path, "the synthesizer could not start it");
            return fail(request, error);
        }
        deliver(std::move(voice));
    } catch (const std::bad_alloc&) {
        report(SoundEventKind::Refused, request.control->path, "out of memory");
        fail(request, UnplayableFile);  // no memory for this song: it stays silent, nothing else changes
    }
}

void Worker::deliver(std::unique_ptr<Voice> voice)
{
    m_output.ensureOpen();  // a play that fails before this point leaves a closed output closed
    if (!m_output.isOpen()) {
        // No output could start (no thread to be had): this play is silent, the next one tries again.
        voice->control().error.store(DeviceNotReady);
        voice->control().status.store(PlaybackStatus::Failed, std::memory_order_release);
        return recycle(std::move(voice));
    }
    report(SoundEventKind::Played, voice->control().path);
    ++m_outstanding;
    if (m_overflow.empty() && m_mixer.submit(voice)) return;
    m_overflow.push_back(std::move(voice));
}

void Worker::recycle(std::unique_ptr<Voice> voice)
{
    if (!voice) return;
    voice->handBack();
}

void Worker::collect()
{
    while (std::unique_ptr<Voice> voice = m_mixer.takeRetired()) {
        reportEnd(*voice);
        recycle(std::move(voice));
        --m_outstanding;
    }
    while (!m_overflow.empty() && m_mixer.submit(m_overflow.front())) m_overflow.erase(m_overflow.begin());
}

}  // namespace media
