#pragma once
// SDL2, opened by the worker when the audio output opens, which the program holds back until its first
// window is up: SDL and the libraries it pulls in would otherwise delay the title.

#include "media/system/SharedLibrary.h"

#include <SDL.h>

namespace media {

// One function a line: the formatter would pack and re-pack the list.
// clang-format off
#define TAMAROKU_SDL_FUNCTIONS(X) \
    X(SDL_SetHint) \
    X(SDL_SetHintWithPriority) \
    X(SDL_ResetHint) \
    X(SDL_InitSubSystem) \
    X(SDL_QuitSubSystem) \
    X(SDL_WasInit) \
    X(SDL_Quit) \
    X(SDL_OpenAudioDevice) \
    X(SDL_PauseAudioDevice) \
    X(SDL_CloseAudioDevice) \
    X(SDL_GetAudioDeviceStatus) \
    X(SDL_GetCurrentAudioDriver)
// clang-format on

// The functions the output uses, with SDL's own types.
struct SdlLibrary {
    TAMAROKU_SDL_FUNCTIONS(TAMAROKU_LIBRARY_FUNCTION)
};

// The library with every function bound, opened by the first call; nullptr when it is not installed or
// lacks one of them (then the engine plays to its own paced output, silently). Thread-safety: any thread.
const SdlLibrary* sdl();

}  // namespace media
