#pragma once
// A quick walk over the frame headers of an MPEG audio file, made on the worker before decoding:
// it tells a real MPEG stream from a file of another kind and finds a file cut off inside a frame.

#include <cstddef>

namespace media {

struct MpegFrameHeader {
    int sampleRate = 0;
    int frameBytes = 0;  // 0 for free-format frames, whose length the header does not give
    int version = 0;     // the header's version bits: 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    int layer = 0;       // 1, 2 or 3
};

// Parses the four header bytes at `p`; false when they are no valid frame header.
bool parseMpegFrameHeader(const unsigned char* p, MpegFrameHeader& header);

enum class MpegCheck { Playable, NotMpeg, Truncated };

// Skips leading ID3v2 tags, finds the first frame (two headers in a row that agree, within the first
// few kilobytes) and walks the frames to the end; a last frame that runs past the end is a truncation.
// Trailing tags or damage in the middle stop the walk without judgement: the decoder skips them.
MpegCheck checkMpegStream(const unsigned char* data, std::size_t size);

}  // namespace media
