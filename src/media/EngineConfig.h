#pragma once
// How an audio engine is set up: where its mix goes and which soundfont it plays MIDI files with.

#include <chrono>
#include <cstddef>
#include <string>

namespace media {

// System: SDL2 (default device, else SDL's dummy driver, else Paced). Paced: our own real-time thread
// that discards the mix. Manual: nothing pulls; the owner calls AudioEngine::render (tests).
enum class OutputKind { System, Paced, Manual };

struct EngineConfig {
    static constexpr std::chrono::milliseconds kNever = std::chrono::milliseconds::max();

    OutputKind output = OutputKind::System;
    int sampleRate = 48000;  // what System asks the device for; what Paced and Manual use
    std::string soundfont;   // empty: defaultSoundfontPath()
    std::size_t synths = 2;  // synthesizers made when the soundfont loads; more are made on demand
    // How long the soundfont may wait for a MIDI play before it loads anyway; kNever: only for a MIDI play.
    std::chrono::milliseconds soundfontDelay{0};
    // How long the soundfont and the synthesizers stay once the last MIDI playback has ended.
    std::chrono::milliseconds midiKeep{5000};
    // How long the output runs on silence before it closes (its thread then sleeps); the next play opens
    // it again. Kept open with OutputKind::Manual.
    std::chrono::milliseconds outputIdle{3000};
    // How long the output may wait for AudioEngine::openOutputNow(); plays asked for meanwhile start
    // once it is open.
    std::chrono::milliseconds outputHold{0};
};

}  // namespace media
