/*
 * Supplies the table of FluidSynth functions that the synthesizer code calls through, filled from
 * a shared library opened by name.
 */
#include "media/FluidSynthLibrary.h"

namespace media {

const FluidSynthLibrary* fluidSynth()
{
    return openLibrary<FluidSynthLibrary>(TAMAROKU_FLUIDSYNTH_SONAME,
                                          [](const SharedLibrary& library, FluidSynthLibrary& table) {
                                              return true TAMAROKU_FLUIDSYNTH_FUNCTIONS(TAMAROKU_LIBRARY_BIND);
                                          });
}

}  // namespace media
