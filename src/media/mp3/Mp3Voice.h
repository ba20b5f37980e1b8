#pragma once
// An MP3 playback: libmpg123 decodes the file from memory inside the audio callback, a frame at a
// time, and the resampler brings it to the output rate.

#include "media/mix/Resampler.h"
#include "media/mix/Voice.h"

#include <array>
#include <string>
#include <vector>

struct mpg123_handle_struct;

namespace media {

class Mp3Voice final : public Voice {
public:
    explicit Mp3Voice(std::shared_ptr<PlaybackControl> control);
    ~Mp3Voice() override;

    // Takes the file's bytes, checks the frames and reads the first one. Returns Ok or UnplayableFile, and
    // with `why` the reason for the latter.
    // Thread-safety: the worker, before the voice is handed to the mixer.
    int open(std::vector<unsigned char> bytes, int outRate, std::string* why = nullptr);

    std::size_t render(float* out, std::size_t frames) override;

private:
    bool decodeMore();

    // The whole file in memory, read by libmpg123 through callbacks.
    struct MemoryFile {
        std::vector<unsigned char> bytes;
        std::size_t pos = 0;
    };

    MemoryFile m_file;
    mpg123_handle_struct* m_decoder = nullptr;
    Resampler m_resampler;
    int m_fileRate = 0;
    int m_outRate = 0;
    std::array<float, std::size_t{2} * 2304> m_decoded{};  // room for two MPEG-1 layer III frames
    std::size_t m_decodedFrames = 0;
    std::size_t m_decodedPos = 0;
    bool m_inputEnded = false;
};

}  // namespace media
