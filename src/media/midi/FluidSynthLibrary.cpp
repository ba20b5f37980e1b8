/*
 * Fills the table of FluidSynth functions through openLibrary.
 */
#include "media/midi/FluidSynthLibrary.h"

namespace media {

const FluidSynthLibrary* fluidSynth()
{
    return openLibrary<FluidSynthLibrary>(
        TAMAROKU_FLUIDSYNTH_SONAME, [](const SharedLibrary& library, FluidSynthLibrary& table) {
            // Result dropped on purpose: a library without OpenMP must still load.
            static_cast<void>(library.bind(table.omp_set_num_threads, "omp_set_num_threads"));
            return true TAMAROKU_FLUIDSYNTH_FUNCTIONS(TAMAROKU_LIBRARY_BIND);
        });
}

}  // namespace media
