// Preloaded into the game by the end-to-end test of a sound device that never finishes opening: the
// open blocks for good, as a hung driver or sound server would, after leaving a mark that it has begun.

#include <SDL.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int)
{
    if (const char* mark = std::getenv("E2E_STUCK_MARK")) {
        const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    for (;;) ::pause();
}
