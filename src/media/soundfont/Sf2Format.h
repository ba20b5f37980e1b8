#pragma once
// The SoundFont 2 file as the soundfont's reader (SoundfontIndex) and its writer (SoundfontWriter) both
// see it: the format's numbers, and its little-endian fields, read and written.

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace media::sf2 {

// SoundFont 2.01: the generators that name an instrument (in a preset zone) and a sample (in an
// instrument zone), the sample types, and the width of each preset-data record.
inline constexpr std::uint16_t kInstrumentGen = 41;
inline constexpr std::uint16_t kSampleGen = 53;
inline constexpr std::uint16_t kRomSample = 0x8000;
inline constexpr std::uint16_t kLinkedTypes = 2 | 4 | 8;  // right, left, linked
inline constexpr std::uint16_t kCompressedSample = 0x10;  // SoundFont 3's Ogg Vorbis
inline constexpr std::size_t kPhdr = 38, kBag = 4, kMod = 10, kGen = 4, kInst = 22, kShdr = 46;

inline std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
inline void put16(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put32(unsigned char* p, std::uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

// Reads `count` bytes at `offset` of `fd`; false when the file ends first or cannot be read.
inline bool readAt(int fd, std::uint64_t offset, void* to, std::size_t count)
{
    auto* out = static_cast<unsigned char*>(to);
    while (count > 0) {
        const ssize_t got = ::pread(fd, out, count, static_cast<off_t>(offset));
        if (got <= 0) return false;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace media::sf2
