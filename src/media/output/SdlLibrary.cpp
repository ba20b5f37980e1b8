/*
 * Fills SDL's function table from the header's one list.
 */
#include "media/output/SdlLibrary.h"

namespace media {

const SdlLibrary* sdl()
{
    return openLibrary<SdlLibrary>(TAMAROKU_SDL_SONAME, [](const SharedLibrary& library, SdlLibrary& table) {
        // The leading `true` is the operand the first expanded entry continues.
        return true TAMAROKU_SDL_FUNCTIONS(TAMAROKU_LIBRARY_BIND);
    });
}

}  // namespace media
