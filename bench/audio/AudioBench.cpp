// Measures the audio engine: (1) what play and close cost the calling thread, (2) the render cost of a
// mix of two MP3 and two MIDI playbacks against the bare libraries doing the same work, (3) the peak
// memory of MIDI playbacks at once and what is left once MIDI has ended, (4) the time from a play to its
// first non-silent sample out of the output and to the callback that mixes it, cold (output closed,
// nothing for MIDI loaded) and warm, (5) how long a file built to stall the loader, or one just within
// the limits, holds up the play asked for right after it. Prints a report; exits non-zero when a target
// is missed.

#include "BareRender.h"
#include "fixtures/MidiFixture.h"
#include "fixtures/Mp3Fixture.h"
#include "fixtures/SoundfontFixture.h"
#include "media/engine/AudioEngine.h"
#include "media/engine/SoundFile.h"
#include "media/midi/Synth.h"
#include "media/mix/Mixer.h"
#include "sound/Inventory.h"
#include "testing/EngineProbe.h"
#include "testing/ManualOutput.h"

#include <fluidsynth.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;
using media::testing::EngineProbe;
constexpr int kRate = 48000;

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Spread {
    double median = 0;
    double max = 0;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

// A few seconds of music-like MP3: a chord whose notes change every half second.
Bytes musicMp3(double seconds, double root)
{
    const auto count = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> frames(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double step = std::pow(2.0, static_cast<int>(t * 2) % 5 / 12.0);
        double value = 0;
        for (const double ratio : {1.0, 1.25, 1.5})
            value += 0.2 * std::sin(2 * std::numbers::pi * root * step * ratio * t);
        frames[2 * i] = static_cast<float>(value);
        frames[2 * i + 1] = static_cast<float>(value * 0.9);
    }
    return media::fixtures::encodeMp3(frames, kRate, 192);
}

long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

bool g_ok = true;
void verdict(bool met, const char* what)
{
    std::printf("  %-58s %s\n", what, met ? "met" : "MISSED");
    g_ok = g_ok && met;
}

void callCost(const std::string& folder)
{
    std::printf("(1) calling-thread cost of play and close, system output\n");
    media::EngineConfig config;
    media::AudioEngine engine(config);
    EngineProbe probe(engine);
    probe.waitIdle();
    std::printf("  output: %s at %d Hz\n", probe.outputName().c_str(), probe.sampleRate());
    const int rounds = 300;
    for (const std::string name : {"music.mp3", "song.mid"}) {
        const std::string path = folder + "/" + name;
        std::vector<double> fresh;
        std::vector<double> sounding;
        std::vector<double> closing;
        for (int i = 0; i < rounds; ++i) {
            auto start = Clock::now();
            engine.play(path);
            fresh.push_back(millisSince(start));
            probe.waitUntil([&] { return probe.status(path) == media::PlaybackStatus::Sounding; },
                            std::chrono::seconds(5));
            start = Clock::now();
            engine.play(path);
            sounding.push_back(millisSince(start));
            start = Clock::now();
            engine.close(path);
            closing.push_back(millisSince(start));
        }
        for (const auto& [label, values] : {std::pair{"play, not open", fresh}, std::pair{"play, sounding", sounding},
                                            std::pair{"close, sounding", closing}}) {
            const Spread s = spread(values);
            std::printf("  %-9s %-16s median %.4f ms  max %.4f ms  (%d calls)\n", name.c_str(), label, s.median, s.max,
                        rounds);
            char what[128];
            std::snprintf(what, sizeof what, "%s %s: median <= 0.05 ms, max <= 1 ms", name.c_str(), label);
            verdict(s.median <= 0.05 && s.max <= 1.0, what);
        }
    }
}

void renderCost(const std::string& folder, const std::vector<Bytes>& mp3s, const std::vector<Bytes>& midis)
{
    std::printf("(2) render cost of 2 MP3 + 2 MIDI playbacks, engine against bare libraries\n");
    constexpr std::size_t kBlock = media::Mixer::kBlockFrames;  // what the device asks for at a time
    constexpr double kSeconds = 10.0;
    const auto blocks = static_cast<std::size_t>(kSeconds * kRate / kBlock);
    std::vector<float> buffer(2 * kBlock);
    std::vector<double> engineTimes;
    std::vector<double> bareTimes;
    for (int run = 0; run < 7; ++run) {
        {
            media::EngineConfig config;
            config.madeOutput = media::testing::manualOutput();
            config.sampleRate = kRate;
            media::AudioEngine engine(config);
            EngineProbe probe(engine);
            for (const char* name : {"music.mp3", "music2.mp3", "song.mid", "song2.mid"})
                engine.play(folder + "/" + name);
            probe.waitIdle();
            const auto start = Clock::now();
            for (std::size_t b = 0; b < blocks; ++b) probe.render(buffer.data(), kBlock);
            engineTimes.push_back(millisSince(start));
        }
        {
            BareRender bare(mp3s, midis, media::defaultSoundfontPath(), kRate);
            const auto start = Clock::now();
            for (std::size_t b = 0; b < blocks; ++b) bare.render(buffer.data(), kBlock);
            bareTimes.push_back(millisSince(start));
        }
    }
    // The fastest of seven interleaved runs each: what is left of noise from other work on the machine.
    const double ours = *std::min_element(engineTimes.begin(), engineTimes.end());
    const double bare = *std::min_element(bareTimes.begin(), bareTimes.end());
    std::printf("  %.0f s of audio: engine %.1f ms (%.0fx real time), bare libraries %.1f ms; ratio %.3f (best of 7)\n",
                kSeconds, ours, kSeconds * 1000 / ours, bare, ours / bare);
    verdict(ours / bare <= 1.15, "render cost ratio <= 1.15");
}

// Runs in a child process so that its peak is its own.
int memoryChild(const std::string& folder, int playbacks)
{
    const long before = statusKiB("VmRSS:");
    media::EngineConfig config;
    config.madeOutput = media::testing::manualOutput();
    config.sampleRate = kRate;
    config.synths = static_cast<std::size_t>(playbacks);
    media::AudioEngine engine(config);
    EngineProbe probe(engine);
    for (int i = 0; i < playbacks; ++i) engine.play(folder + "/song" + std::to_string(i % 4 + 1) + ".mid");
    probe.waitIdle();
    std::vector<float> buffer(2 * 1024);
    for (int b = 0; b < 2 * kRate / 1024; ++b) probe.render(buffer.data(), 1024);
    int sounding = 0;
    for (int i = 0; i < playbacks; ++i) {
        sounding +=
            probe.status(folder + "/song" + std::to_string(i % 4 + 1) + ".mid") == media::PlaybackStatus::Sounding;
    }
    std::printf("%ld %ld %d %zu\n", before, statusKiB("VmHWM:"), sounding, probe.synthsCreated());
    return 0;
}

// Two songs sound and are closed; then the time until the engine has let go of the soundfont, and the
// resident memory before the engine, at its peak and after.
int releaseChild(const std::string& folder)
{
    const long before = statusKiB("VmRSS:");
    media::EngineConfig config;
    config.madeOutput = media::testing::manualOutput();
    config.sampleRate = kRate;
    config.soundfontDelay = media::EngineConfig::kNever;
    config.synths = 1;
    media::AudioEngine engine(config);
    EngineProbe probe(engine);
    probe.waitIdle();
    const long idle = statusKiB("VmRSS:");
    const long idleAnon = statusKiB("RssAnon:");
    for (const char* name : {"song1.mid", "song2.mid"}) engine.play(folder + "/" + name);
    probe.waitIdle();
    std::vector<float> buffer(2 * 1024);
    for (int b = 0; b < 2 * kRate / 1024; ++b) probe.render(buffer.data(), 1024);
    for (const char* name : {"song1.mid", "song2.mid"}) engine.close(folder + "/" + name);
    for (int b = 0; b < 4; ++b) probe.render(buffer.data(), 1024);
    const auto ended = Clock::now();
    const bool released = probe.waitUntil([&] { return probe.soundfontState() == media::SynthPool::State::Loading; },
                                          std::chrono::seconds(30));
    const double seconds = released ? millisSince(ended) / 1000 : -1;
    std::printf("%ld %ld %ld %ld %.2f %ld %ld\n", before, idle, statusKiB("VmHWM:"), statusKiB("VmRSS:"), seconds,
                idleAnon, statusKiB("RssAnon:"));
    return 0;
}

// One song of the sound pack through the engine set up as the game sets it up (system output, soundfont
// for the first MIDI play only, one synthesizer made with it): memory with the output open and nothing
// loaded for MIDI, then the peak over three seconds of the song, with the breakdown.
int songChild(const std::string& path)
{
    media::EngineConfig config;
    config.soundfontDelay = media::EngineConfig::kNever;
    config.synths = 1;
    media::AudioEngine engine(config);
    EngineProbe probe(engine);
    probe.waitIdle();
    const long rss = statusKiB("VmRSS:"), anon = statusKiB("RssAnon:"), file = statusKiB("RssFile:");
    engine.play(path);
    probe.waitUntil([&] { return false; }, std::chrono::seconds(3));
    const bool sounding = probe.status(path) == media::PlaybackStatus::Sounding;
    std::printf("%ld %ld %ld %ld %ld %ld %d\n", rss, anon, file, statusKiB("VmHWM:"), statusKiB("RssAnon:"),
                statusKiB("RssFile:"), sounding ? 1 : 0);
    return 0;
}

// The bare library for comparison: one synthesizer per path, each loading the soundfont from it.
// FluidSynth shares sample data between loads of one path; a second path makes a second copy.
int bareSynthChild(int count, char** paths)
{
    const long before = statusKiB("VmRSS:");
    media::silenceSynthLog();
    std::vector<float> buffer(2 * 1024);
    for (int i = 0; i < count; ++i) {
        fluid_settings_t* settings = new_fluid_settings();
        fluid_settings_setint(settings, "synth.lock-memory", 0);
        fluid_synth_t* synth = new_fluid_synth(settings);
        fluid_synth_sfload(synth, paths[i], 1);
        fluid_synth_write_float(synth, 1024, buffer.data(), 0, 2, buffer.data(), 1, 2);
    }
    std::printf("%ld %ld 0 %d\n", before, statusKiB("VmHWM:"), count);
    return 0;  // the process ends here; the synthesizers go with it
}

struct MemoryFigures {
    long before = 0;
    long peak = 0;
    int sounding = 0;
    std::size_t synths = 0;
};

MemoryFigures runChild(const std::string& command)
{
    MemoryFigures figures;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%ld %ld %d %zu", &figures.before, &figures.peak, &figures.sounding, &figures.synths) !=
            4) {
            figures = {};
        }
        ::pclose(pipe);
    }
    return figures;
}

void memory(const char* self, const std::string& folder)
{
    const std::string soundfont = media::defaultSoundfontPath();
    std::printf("(3) peak memory of MIDI playbacks at once (soundfont %s)\n", soundfont.c_str());
    const double soundfontMiB = static_cast<double>(std::filesystem::file_size(soundfont)) / (1 << 20);
    const std::string engineRun = std::string(self) + " --memory ";
    const MemoryFigures one = runChild(engineRun + "1 " + folder);
    const MemoryFigures four = runChild(engineRun + "4 " + folder);
    for (const auto& [n, f] : {std::pair{1, one}, std::pair{4, four}}) {
        std::printf("  engine, %d playback(s): %d sounding on %zu synthesizers, peak %.1f MiB (%.1f MiB above the bare "
                    "process)\n",
                    n, f.sounding, f.synths, f.peak / 1024.0, (f.peak - f.before) / 1024.0);
    }
    const double perPlayback = (four.peak - one.peak) / 3.0 / 1024.0;

    // The same soundfont through a second name: FluidSynth then keeps a second copy of the samples.
    const std::string alias = folder + "/alias.sf2";
    std::filesystem::create_symlink(soundfont, alias);
    const std::string bareRun = std::string(self) + " --bare-synths ";
    const MemoryFigures shared = runChild(bareRun + soundfont + " " + soundfont);
    const MemoryFigures copied = runChild(bareRun + soundfont + " " + alias);
    const MemoryFigures single = runChild(bareRun + soundfont);
    const double sharedSecond = (shared.peak - single.peak) / 1024.0;
    const double copiedSecond = (copied.peak - single.peak) / 1024.0;
    std::printf("  each extra MIDI playback in the engine: %.1f MiB\n", perPlayback);
    std::printf("  bare FluidSynth, a second synthesizer: %.1f MiB sharing the samples, %.1f MiB with its own copy"
                " (soundfont file %.1f MiB)\n",
                sharedSecond, copiedSecond, soundfontMiB);
    verdict(four.sounding == 4, "four MIDI playbacks sound at once");
    verdict(perPlayback <= 4.0, "each further MIDI playback <= 4 MiB");
    verdict(perPlayback <= sharedSecond + 0.5 && copiedSecond - perPlayback >= 0.8 * soundfontMiB,
            "soundfont samples held once (no copy per playback)");

    long before = 0, idle = 0, peak = 0, after = 0, idleAnon = 0, afterAnon = 0;
    double seconds = -1;
    if (FILE* pipe = ::popen((std::string(self) + " --release " + folder).c_str(), "r")) {
        if (std::fscanf(pipe, "%ld %ld %ld %ld %lf %ld %ld", &before, &idle, &peak, &after, &seconds, &idleAnon,
                        &afterAnon) != 7) {
            seconds = -1;
        }
        ::pclose(pipe);
    }
    std::printf("  two songs closed: soundfont let go after %.1f s; RSS %.1f MiB with the engine idle (anonymous "
                "%.1f), peak %.1f,"
                " %.1f after (anonymous %.1f; %.1f before the engine)\n",
                seconds, idle / 1024.0, idleAnon / 1024.0, peak / 1024.0, after / 1024.0, afterAnon / 1024.0,
                before / 1024.0);
    // FluidSynth and the libraries it pulled in stay mapped (file-backed pages); what MIDI allocated goes.
    verdict(seconds >= 0 && seconds <= 10 && afterAnon - idleAnon <= 2 * 1024,
            "MIDI's memory back within 10 s (anonymous: <= 2 MiB left)");

    // What the game's first MIDI costs it, song by song: FluidSynth and its libraries, the soundfont, a synthesizer.
    for (const std::string_view name : {sound::kStrongestMusic, sound::kNormalVictory, sound::kEndingMusic}) {
        const std::string song = std::string(TAMAROKU_SOUND_DIR) + "/" + std::string(name);
        if (!std::filesystem::exists(song)) continue;
        long rss = 0, anon = 0, file = 0, peak = 0, anonNow = 0, fileNow = 0;
        int sounding = 0;
        if (FILE* pipe = ::popen((std::string(self) + " --song '" + song + "'").c_str(), "r")) {
            if (std::fscanf(pipe, "%ld %ld %ld %ld %ld %ld %d", &rss, &anon, &file, &peak, &anonNow, &fileNow,
                            &sounding) != 7)
                sounding = -1;
            ::pclose(pipe);
        }
        std::printf("  %-16s %s: peak %.1f MiB over the engine with its output open and nothing loaded for MIDI"
                    " (anonymous %+.1f, file-backed %+.1f)\n",
                    std::string(name).c_str(), sounding == 1 ? "sounding" : "NOT SOUNDING", (peak - rss) / 1024.0,
                    (anonNow - anon) / 1024.0, (fileNow - file) / 1024.0);
    }
}

// Listens to SDL's disk driver through a named pipe: notes when the first sample above -80 dBFS comes
// out of the output after arm(). Each time the output closes the pipe ends, and the listener opens it again.
class PipeListener {
public:
    explicit PipeListener(std::string path) : m_path(std::move(path))
    {
        ::mkfifo(m_path.c_str(), 0600);
        m_thread = std::thread([this] { listen(); });
    }
    ~PipeListener()
    {
        m_stopping.store(true);
        // Unblocks an open() that waits for a writer.
        const int writer = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        m_thread.join();
    }
    void arm()
    {
        m_heard.store(false);
        m_armed.store(true);
    }
    bool heard() const { return m_heard.load(); }
    Clock::time_point heardAt() const { return m_heardAt; }

private:
    void listen()
    {
        std::vector<float> chunk(4096);
        while (!m_stopping.load()) {
            const int fd = ::open(m_path.c_str(), O_RDONLY);
            if (fd < 0) return;
            for (;;) {
                const ssize_t got = ::read(fd, chunk.data(), chunk.size() * sizeof(float));
                if (got <= 0) break;
                if (!m_armed.load()) continue;
                const auto count = static_cast<std::size_t>(got) / sizeof(float);
                if (std::any_of(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count),
                                [](float v) { return std::fabs(v) > 1e-4f; })) {
                    m_heardAt = Clock::now();
                    m_armed.store(false);
                    m_heard.store(true);
                }
            }
            ::close(fd);
        }
    }

    std::string m_path;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_heard{false};
    Clock::time_point m_heardAt;  // written before m_heard is set, read after it is seen
    std::thread m_thread;
};

struct Percentiles {
    double median = 0;
    double p95 = 0;
    double max = 0;
};

Percentiles percentiles(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
    };
    return {at(0.5), at(0.95), values.back()};
}

// Command to first sound for `name`, `runs` times; cold: each play waits until the output has closed
// and (for MIDI) the soundfont has gone again. Into `mixed`, the time from the play to the device's
// callback that mixes its first block (the playback turns Sounding there), watched without a pause:
// SDL's disk driver writes its file through a stdio buffer of 8 KiB, two 512-frame callbacks at a time,
// so the pipe alone would date a sound mixed in the first of them a block late.
std::vector<double> firstSound(const std::string& folder, const std::string& name, bool cold, int runs,
                               double* firstEver, std::vector<double>& mixed)
{
    PipeListener listener(folder + "/output.pipe");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", (folder + "/output.pipe").c_str(), 1);
    media::EngineConfig config;
    config.soundfontDelay = media::EngineConfig::kNever;
    config.synths = 1;
    config.outputIdle = cold ? std::chrono::milliseconds(100) : media::EngineConfig::kNever;
    config.midiKeep = cold ? std::chrono::milliseconds(100) : media::EngineConfig::kNever;
    media::AudioEngine engine(config);
    EngineProbe probe(engine);
    probe.waitIdle();
    const std::string path = folder + "/" + name;
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        if (cold) {
            probe.waitUntil(
                [&] { return !probe.outputOpen() && probe.soundfontState() != media::SynthPool::State::Ready; },
                std::chrono::seconds(10));
        }
        listener.arm();
        const auto start = Clock::now();
        engine.play(path);
        while (probe.status(path) == media::PlaybackStatus::Loading && millisSince(start) < 5000) {}
        const double mixMs = millisSince(start);
        if (i > 0 || !cold) mixed.push_back(mixMs);
        const bool heard = probe.waitUntil([&] { return listener.heard(); }, std::chrono::seconds(5));
        const double ms =
            heard ? std::chrono::duration<double, std::milli>(listener.heardAt() - start).count() : 5000.0;
        // The very first play also opens the libraries; it is reported apart.
        if (i == 0 && firstEver != nullptr) *firstEver = ms;
        if (i > 0 || !cold) times.push_back(ms);
        probe.waitUntil([&] { return probe.status(path) == media::PlaybackStatus::Finished; },
                        std::chrono::seconds(10));
        engine.close(path);
        // The last block of the sound is still on its way; and a play comes at any moment of the output's
        // period, not just after the block that ended the one before.
        std::this_thread::sleep_for(std::chrono::microseconds(30000 + std::rand() % 25000));
    }
    ::unsetenv("SDL_DISKAUDIOFILE");
    ::unsetenv("SDL_AUDIODRIVER");
    return times;
}

void latency(const std::string& folder)
{
    std::printf("(4) play command to the first non-silent sample out of the output (SDL disk driver into a pipe),"
                " and to the callback that mixes it\n");
    constexpr int kRuns = 50;
    for (const auto& [name, limit] :
         {std::pair{std::string("blip.mid"), 150.0}, std::pair{std::string("blip.mp3"), 30.0}}) {
        double firstEver = 0;
        std::vector<double> coldMixed;
        std::vector<double> warmMixed;
        const Percentiles cold = percentiles(firstSound(folder, name, true, kRuns, &firstEver, coldMixed));
        const Percentiles warm = percentiles(firstSound(folder, name, false, kRuns, nullptr, warmMixed));
        const Percentiles coldMix = percentiles(coldMixed);
        const Percentiles warmMix = percentiles(warmMixed);
        std::printf(
            "  %-9s cold: median %.1f ms, p95 %.1f ms, max %.1f ms (%d plays; the process's very first %.1f ms)\n",
            name.c_str(), cold.median, cold.p95, cold.max, kRuns, firstEver);
        std::printf("  %-9s warm: median %.1f ms, p95 %.1f ms, max %.1f ms (%d plays)\n", name.c_str(), warm.median,
                    warm.p95, warm.max, kRuns);
        std::printf("  %-9s to the mix, cold: median %.1f ms, p95 %.1f ms, max %.1f ms; warm: median %.1f ms, p95"
                    " %.1f ms, max %.1f ms\n",
                    name.c_str(), coldMix.median, coldMix.p95, coldMix.max, warmMix.median, warmMix.p95, warmMix.max);
        char what[128];
        std::snprintf(what, sizeof what, "%s cold and warm: p95 <= %.0f ms", name.c_str(), limit);
        verdict(cold.p95 <= limit && warm.p95 <= limit, what);
        // A play on a running output reaches the mix within one device block and the worker's turn.
        if (name == "blip.mp3") verdict(warmMix.p95 <= 12.0, "blip.mp3 warm, play to the mix: p95 <= 12 ms");
    }
}

}  // namespace

// The time from a play of `stalling` to the moment the play of `next` made right after it is heard: the
// worker has handed it over and a render call has mixed its first block. The test renders the mix as
// the audio thread would, one block after another, as fast as it can; a file that passes the check but
// stalls the synthesizer holds that up by as long as its render calls take.
void stalls(const std::string& folder)
{
    std::printf("(5) what a stalling file holds up: from its play to the first block of the next play\n");
    struct Stalling {
        const char* name;
        Bytes bytes;
    };
    using media::fixtures::TempoTrick;
    const std::vector<Stalling> files = {
        {"million-notes.mid", media::fixtures::tickZeroNotesMidi(1000000)},
        {"resets.mid", media::fixtures::sysexFloodMidi(200000)},
        {"many-tracks.mid", media::fixtures::manyTracksMidi(128, 500)},
        {"at-the-limit-notes.mid", media::fixtures::tickZeroNotesMidi(512)},
        {"at-the-limit-resets.mid", media::fixtures::sysexFloodMidi(64)},
        {"tempo-trick-resets.mid", media::fixtures::tempoTrickMidi(TempoTrick::Resets)},
        {"tempo-trick-notes.mid", media::fixtures::tempoTrickMidi(TempoTrick::Notes)},
        {"tempo-trick-mixed.mid", media::fixtures::tempoTrickMidi(TempoTrick::Mixed)},
        {"tempo-trick-track.mid", media::fixtures::tempoTrickMidi(TempoTrick::TempoOnAnotherTrack)},
        {"largest.mp3",
         [] {
             Bytes b = musicMp3(12, 220);
             Bytes out;
             while (out.size() < media::kMaxMp3FileBytes) out.insert(out.end(), b.begin(), b.end());
             out.resize(media::kMaxMp3FileBytes);
             return out;
         }()},
    };
    media::EngineConfig config;
    config.madeOutput = media::testing::manualOutput();
    config.sampleRate = kRate;
    const std::string next = folder + "/song2.mid";
    double worstOverall = 0;
    for (const Stalling& file : files) {
        media::fixtures::writeFile(folder + "/" + file.name, file.bytes);
        std::vector<double> delays;
        double slowestCall = 0;
        for (int run = 0; run < 5; ++run) {
            media::AudioEngine engine(config);
            EngineProbe probe(engine);
            engine.play(folder + "/song.mid");  // the soundfont loaded and the output open beforehand
            probe.waitIdle();
            engine.close(folder + "/song.mid");
            std::vector<float> block(2 * media::Mixer::kBlockFrames);
            probe.render(block.data(), media::Mixer::kBlockFrames);  // its synthesizer back in the pool
            probe.waitUntil([&] { return probe.synthsLent() == 0; }, std::chrono::seconds(5));
            const auto start = Clock::now();
            engine.play(folder + "/" + file.name);
            engine.play(next);
            probe.waitIdle();
            // Rendered until the next play's first block has been mixed, or 30 s at most.
            while (probe.status(next) != media::PlaybackStatus::Sounding && millisSince(start) < 30000) {
                const auto call = Clock::now();
                probe.render(block.data(), media::Mixer::kBlockFrames);
                slowestCall = std::max(slowestCall, millisSince(call));
            }
            delays.push_back(millisSince(start));
            // And on for a second of sound, as the song goes on.
            for (int b = 0; b < kRate / static_cast<int>(media::Mixer::kBlockFrames); ++b) {
                const auto call = Clock::now();
                probe.render(block.data(), media::Mixer::kBlockFrames);
                slowestCall = std::max(slowestCall, millisSince(call));
            }
        }
        const Spread s = spread(delays);
        worstOverall = std::max(worstOverall, s.max);
        std::printf("  %-24s median %7.2f ms, max %7.2f ms; slowest render call %7.2f ms (a block is %.1f ms)\n",
                    file.name, s.median, s.max, slowestCall, 1000.0 * media::Mixer::kBlockFrames / kRate);
        char what[96];
        std::snprintf(what, sizeof what, "%s holds the next play up <= 50 ms", file.name);
        verdict(s.max <= 50.0, what);
        std::snprintf(what, sizeof what, "%s: no render call longer than its block", file.name);
        verdict(slowestCall <= 1000.0 * media::Mixer::kBlockFrames / kRate, what);
    }

    // A later song's part that takes FluidSynth a while (4,096 presets, program 1 in 4,095 banks, each with
    // an instrument and a sample of its own), and an MP3 played right after that song.
    media::fixtures::SoundfontBuilder slow;
    for (int preset = 0; preset < 4096; ++preset) {
        const std::uint32_t at = slow.addSampleData(2000);
        slow.addPreset(std::max(0, preset - 1), preset == 0 ? 0 : 1,
                       {slow.addInstrument({slow.addSample(at, at + 2000, at + 100, at + 1900)})});
    }
    media::fixtures::writeFile(folder + "/slow-parts.sf2", slow.bytes());
    media::fixtures::writeFile(folder + "/program0.mid", media::fixtures::singleNoteMidi(0, 69, 0, 2000));
    media::fixtures::writeFile(folder + "/program1.mid", media::fixtures::singleNoteMidi(1, 69, 0, 2000));
    media::EngineConfig slowConfig = config;
    slowConfig.soundfont = folder + "/slow-parts.sf2";
    std::vector<double> delays;
    for (int run = 0; run < 5; ++run) {
        media::AudioEngine engine(slowConfig);
        EngineProbe probe(engine);
        engine.play(folder + "/program0.mid");  // the soundfont's first part loaded beforehand
        probe.waitIdle();
        std::vector<float> block(2 * media::Mixer::kBlockFrames);
        probe.render(block.data(), media::Mixer::kBlockFrames);
        const auto start = Clock::now();
        engine.play(folder + "/program1.mid");
        engine.play(folder + "/music.mp3");
        while (probe.status(folder + "/music.mp3") != media::PlaybackStatus::Sounding && millisSince(start) < 30000)
            probe.render(block.data(), media::Mixer::kBlockFrames);
        delays.push_back(millisSince(start));
        probe.waitIdle();
    }
    const Spread s = spread(delays);
    worstOverall = std::max(worstOverall, s.max);
    std::printf("  %-24s median %7.2f ms, max %7.2f ms (an MP3 right after a song whose part loads slowly)\n",
                "slow-parts.sf2", s.median, s.max);
    verdict(s.max <= 50.0, "a slow part holds an MP3 up <= 50 ms");
    std::printf("  the worst hold-up of the next play: %.2f ms\n", worstOverall);
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--memory") return memoryChild(argv[3], std::atoi(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "--release") return releaseChild(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--song") return songChild(argv[2]);
    if (argc >= 3 && std::string(argv[1]) == "--bare-synths") return bareSynthChild(argc - 2, argv + 2);

    std::string folder = (std::filesystem::temp_directory_path() / "tamaroku-audio-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return 1;
    std::printf("making fixtures in %s\n", folder.c_str());
    const std::vector<Bytes> mp3s = {musicMp3(12, 220), musicMp3(12, 330)};
    std::vector<Bytes> midis;
    for (int seed = 1; seed <= 4; ++seed) midis.push_back(media::fixtures::denseSongMidi(12, seed));
    media::fixtures::writeFile(folder + "/music.mp3", mp3s[0]);
    media::fixtures::writeFile(folder + "/music2.mp3", mp3s[1]);
    media::fixtures::writeFile(folder + "/song.mid", midis[0]);
    for (int i = 0; i < 4; ++i)
        media::fixtures::writeFile(folder + "/song" + std::to_string(i + 1) + ".mid",
                                   midis[static_cast<std::size_t>(i)]);
    media::fixtures::writeFile(folder + "/blip.mid", media::fixtures::singleNoteMidi(0, 69, 0, 200));
    media::fixtures::writeFile(folder + "/blip.mp3", musicMp3(0.3, 440));

    // With arguments, only the parts named: calls, render, memory, latency, stalls.
    auto wanted = [&](const char* part) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i) {
            if (std::string(argv[i]) == part) return true;
        }
        return false;
    };
    if (wanted("calls")) callCost(folder);
    if (wanted("render")) renderCost(folder, mp3s, {midis[0], midis[1]});
    if (wanted("memory")) memory(argv[0], folder);
    if (wanted("latency")) latency(folder);
    if (wanted("stalls")) stalls(folder);

    std::filesystem::remove_all(folder);
    std::printf("%s\n", g_ok ? "all targets met" : "some targets MISSED");
    return g_ok ? 0 : 1;
}
