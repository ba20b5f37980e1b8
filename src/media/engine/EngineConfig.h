#pragma once
// How an audio engine is set up: where its mix goes and which soundfont it plays MIDI files with.

#include "media/output/AudioOutput.h"
#include "media/output/StreamIdentity.h"
#include "media/system/ThreadStart.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace media {

// System: SDL2 (default device, else SDL's dummy driver, else Paced). Paced: our own real-time thread
// that discards the mix.
enum class OutputKind { System, Paced };

// An output made by the engine's owner in place of OutputKind's (tests bring one they render by hand).
struct OutputMaker {
    // Makes the output for the rate asked for; empty: OutputKind decides.
    std::function<std::unique_ptr<AudioOutput>(int sampleRate)> make;
    std::string name;              // what the engine calls the output it made
    bool closesWhenSilent = true;  // false for an output with no thread of its own to put to sleep
};

struct EngineConfig {
    static constexpr std::chrono::milliseconds kNever = std::chrono::milliseconds::max();

    OutputKind output = OutputKind::System;
    OutputMaker madeOutput;  // when it has a maker, used instead of `output`
    int sampleRate = 48000;  // what System asks the device for; what Paced and a made output use
    StreamIdentity stream;   // how System's stream introduces itself to the sound server
    std::string soundfont;   // empty: defaultSoundfontPath()
    std::size_t synths = 2;  // synthesizers made when the soundfont loads; more are made on demand
    // How long the soundfont may wait for a MIDI play before it loads anyway; kNever: only for a MIDI play.
    std::chrono::milliseconds soundfontDelay{0};
    // How long the soundfont and the synthesizers stay once the last MIDI playback has ended.
    std::chrono::milliseconds midiKeep{5000};
    // How long the output runs on silence before it closes (its thread then sleeps); the next play opens
    // it again. A made output that does not close when silent stays open.
    std::chrono::milliseconds outputIdle{3000};
    // How long the output may wait for AudioEngine::openOutputNow(); plays asked for meanwhile start
    // once it is open.
    std::chrono::milliseconds outputHold{0};
    // When the output is lost (AudioOutput::lost()), the mix plays on into a stand-in at real-time pace,
    // so that what sounds keeps its place, and the output is made again this long after, through the
    // same driver; each failed attempt doubles the wait, up to outputRetryLimit.
    std::chrono::milliseconds outputRetry{100};
    std::chrono::milliseconds outputRetryLimit{1000};
    // Starts the worker, the loading thread and the paced output's thread; empty: std::thread. A thread
    // that cannot start leaves its part silent until the next play tries again.
    ThreadStarter startThread;
};

}  // namespace media
