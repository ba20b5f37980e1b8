#pragma once
// FluidSynth, opened together with the soundfont at the first MIDI play
// instead of at exec: it and the thirty-odd libraries it pulls in would delay the title by ~10 ms.

#include "media/system/SharedLibrary.h"

#include <fluidsynth.h>

namespace media {

// One function a line: the formatter would pack and re-pack the list.
// clang-format off
#define TAMAROKU_FLUIDSYNTH_FUNCTIONS(X) \
    X(fluid_set_log_function) \
    X(new_fluid_settings) \
    X(delete_fluid_settings) \
    X(fluid_settings_setint) \
    X(fluid_settings_setnum) \
    X(fluid_settings_setstr) \
    X(new_fluid_synth) \
    X(delete_fluid_synth) \
    X(fluid_synth_sfload) \
    X(fluid_synth_system_reset) \
    X(fluid_synth_get_sfont) \
    X(fluid_synth_add_sfont) \
    X(fluid_synth_remove_sfont) \
    X(fluid_synth_get_sfont_by_id) \
    X(new_fluid_defsfloader) \
    X(fluid_sfloader_set_callbacks) \
    X(fluid_synth_add_sfloader) \
    X(fluid_synth_write_float) \
    X(new_fluid_sequencer2) \
    X(delete_fluid_sequencer) \
    X(fluid_sequencer_register_fluidsynth) \
    X(fluid_sequencer_register_client) \
    X(fluid_sequencer_send_at) \
    X(new_fluid_event) \
    X(delete_fluid_event) \
    X(fluid_event_set_source) \
    X(fluid_event_set_dest) \
    X(fluid_event_timer) \
    X(fluid_event_get_type) \
    X(fluid_synth_noteon) \
    X(fluid_synth_noteoff) \
    X(fluid_synth_key_pressure) \
    X(fluid_synth_cc) \
    X(fluid_synth_program_change) \
    X(fluid_synth_channel_pressure) \
    X(fluid_synth_pitch_bend) \
    X(fluid_synth_sysex)
// clang-format on

// The functions the engine uses, with FluidSynth's own types.
struct FluidSynthLibrary {
    TAMAROKU_FLUIDSYNTH_FUNCTIONS(TAMAROKU_LIBRARY_FUNCTION)
    // OpenMP's, when this FluidSynth is built with it (null otherwise): a soundfont load otherwise starts a
    // thread per core that spins for a quarter of a second of CPU time and then stays for good.
    void (*omp_set_num_threads)(int) = nullptr;
};

// The library with every function bound, opened by the first call; nullptr when it is not installed or
// lacks one of them (then MIDI stays silent). Thread-safety: any thread; only the first call is slow.
const FluidSynthLibrary* fluidSynth();

}  // namespace media
