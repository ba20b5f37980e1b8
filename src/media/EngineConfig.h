#pragma once
// How an audio engine is set up: where its mix goes and which soundfont it plays MIDI files with.

#include <cstddef>
#include <chrono>
#include <string>

namespace media {

// System: SDL2 (default device, else SDL's dummy driver, else Paced). Paced: our own real-time thread
// that discards the mix. Manual: nothing pulls; the owner calls AudioEngine::render (tests).
enum class OutputKind { System, Paced, Manual };

struct EngineConfig {
    OutputKind output = OutputKind::System;
    int sampleRate = 48000;       // what System asks the device for; what Paced and Manual use
    std::string soundfont;        // empty: defaultSoundfontPath()
    std::size_t synths = 2;       // synthesizers made when the soundfont loads; more are made on demand
    std::chrono::milliseconds soundfontDelay{0};  // how long the soundfont may wait for a MIDI play
    // How long the output may wait for AudioEngine::openOutputNow(); plays asked for meanwhile start
    // once it is open.
    std::chrono::milliseconds outputHold{0};
};

}  // namespace media
