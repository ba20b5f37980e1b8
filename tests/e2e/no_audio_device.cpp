// Preloaded into the game by the end-to-end test of a machine where no audio device opens at all: every
// driver SDL tries, the dummy one included, refuses the device.

#include <SDL.h>

extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int)
{
    SDL_SetError("no audio device on this machine");
    return 0;
}

extern "C" int SDL_OpenAudio(SDL_AudioSpec*, SDL_AudioSpec*)
{
    SDL_SetError("no audio device on this machine");
    return -1;
}
