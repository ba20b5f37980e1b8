#pragma once
// What the user-interface side, the worker and the audio callback share about one playback.

#include <atomic>
#include <string>

namespace media {

// Loading: handed to the worker, not yet mixed. Failed: the worker found the file unplayable.
enum class PlaybackStatus { NotOpen, Loading, Sounding, Finished, Failed };

struct PlaybackControl {
    // Written by the worker (Failed) and the audio callback (Sounding, Finished).
    std::atomic<PlaybackStatus> status{PlaybackStatus::Loading};
    // Set once by the user-interface thread; the worker and the callback drop the playback when they see it.
    std::atomic<bool> closeRequested{false};
    // The MciError the worker found, 0 while none.
    std::atomic<int> error{0};
    // The file's path, for the worker's reports: set before the play is submitted, never changed after.
    std::string path;
};

}  // namespace media
