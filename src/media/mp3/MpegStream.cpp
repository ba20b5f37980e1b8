/*
 * Decides from frame headers alone whether a file is MPEG audio and whether it is cut short.
 * checkMpegStream() skips leading tags, searches byte by byte for a first frame, then hops from
 * header to header by the length that parseMpegFrameHeader() computes. No audio is decoded. The
 * parser needs readable bytes at its pointer, so both loops and the look at the second header
 * check for four before calling it.
 */
#include "media/mp3/MpegStream.h"

#include <cstdint>

namespace media {
namespace {

constexpr std::size_t kSyncSearchBytes = 4096;

// Kilobits per second by [MPEG 1 or not][layer - 1][index].
constexpr int kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr int kSampleRates[3] = {44100, 48000, 32000};

bool sameStream(const MpegFrameHeader& a, const MpegFrameHeader& b)
{
    // Bit rate is not compared, so a file whose rate varies from frame to frame still counts as
    // one stream.
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

std::size_t skipId3v2(const unsigned char* data, std::size_t size)
{
    std::size_t pos = 0;
    while (size - pos >= 10 && data[pos] == 'I' && data[pos + 1] == 'D' && data[pos + 2] == '3') {
        const unsigned char* h = data + pos;
        if ((h[6] | h[7] | h[8] | h[9]) & 0x80) break;  // not a syncsafe size: not a tag
        // Each byte carries seven bits: 0, 0, 2, 1 gives 2 * 128 + 1 = 257, or 267 with the tag's
        // header.
        const std::size_t body =
            (std::size_t{h[6]} << 21) | (std::size_t{h[7]} << 14) | (std::size_t{h[8]} << 7) | h[9];
        const std::size_t total = 10 + body + ((h[5] & 0x10) ? 10 : 0);
        // A tag claiming more than the file holds leaves no room for a frame, so the check ends in
        // NotMpeg.
        if (total > size - pos) return size;
        pos += total;
    }
    return pos;
}

}  // namespace

bool parseMpegFrameHeader(const unsigned char* p, MpegFrameHeader& header)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int version = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    // Layer bits of 0 or a rate index of 3 would also read past the end of the tables.
    if (version == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    header.version = version;
    header.layer = 4 - layerBits;
    header.sampleRate = kSampleRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int padding = (p[2] >> 1) & 1;
    const int kbps = kBitrates[version == 3 ? 0 : 1][header.layer - 1][bitrateIndex];
    if (kbps == 0) {
        header.frameBytes = 0;
    } else if (header.layer == 1) {
        header.frameBytes = (12 * kbps * 1000 / header.sampleRate + padding) * 4;
    } else {
        const int perFrame = (header.layer == 3 && version != 3) ? 72 : 144;
        // MPEG 1 layer III at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 rounds down to 417
        // bytes, 418 with padding.
        header.frameBytes = perFrame * kbps * 1000 / header.sampleRate + padding;
    }
    return true;
}

MpegCheck checkMpegStream(const unsigned char* data, std::size_t size)
{
    if (data == nullptr) return MpegCheck::NotMpeg;
    const std::size_t start = skipId3v2(data, size);
    MpegFrameHeader first;
    std::size_t pos = start;
    bool found = false;
    for (; pos + 4 <= size && pos < start + kSyncSearchBytes; ++pos) {
        if (!parseMpegFrameHeader(data + pos, first)) continue;
        if (first.frameBytes == 0) {
            found = true;  // free format: nothing to walk, the decoder alone can tell
            break;
        }
        const std::size_t next = pos + static_cast<std::size_t>(first.frameBytes);
        MpegFrameHeader second;
        // A frame ending exactly at the end of the file has no second header to agree with. One
        // running past it counts only right after the tags, and the walk below then reports
        // Truncated.
        if (next == size || (next > size && pos == start)) {
            found = true;
            break;
        }
        if (next + 4 <= size && parseMpegFrameHeader(data + next, second) && sameStream(first, second)) {
            found = true;
            break;
        }
    }
    if (!found) return MpegCheck::NotMpeg;
    if (first.frameBytes == 0) return MpegCheck::Playable;

    while (pos + 4 <= size) {
        MpegFrameHeader header;
        if (!parseMpegFrameHeader(data + pos, header) || !sameStream(first, header) || header.frameBytes == 0) {
            return MpegCheck::Playable;
        }
        const std::size_t end = pos + static_cast<std::size_t>(header.frameBytes);
        if (end > size) return MpegCheck::Truncated;
        // frameBytes is above zero here, so each pass moves forward and the walk ends.
        pos = end;
    }
    // Up to three bytes left over cannot hold a header; a cut there is a cut inside the last frame.
    return pos == size ? MpegCheck::Playable : MpegCheck::Truncated;
}

}  // namespace media
