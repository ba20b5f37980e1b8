#include "media/MidiFile.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace media {
namespace {

constexpr std::size_t kMaxTracks = 128;         // FluidSynth's player holds no more
constexpr std::int64_t kMaxTicks = 1 << 30;      // keeps FluidSynth's int tick arithmetic far from overflow
constexpr int kDefaultTempo = 500000;           // microseconds per quarter note

std::uint32_t be32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t be16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

struct TempoChange {
    std::int64_t tick;
    int tempo;
};

// Reads one track chunk's events; `end` is the chunk's end. Returns false on any malformation.
class TrackReader {
public:
    TrackReader(const unsigned char* pos, const unsigned char* end) : m_pos(pos), m_end(end) {}

    bool read(std::int64_t& ticks, std::vector<TempoChange>& tempos)
    {
        ticks = 0;
        int running = 0;
        while (m_pos < m_end) {
            std::uint32_t delta = 0;
            if (!varlen(delta)) return false;
            ticks += delta;
            if (ticks > kMaxTicks) return false;
            if (m_pos >= m_end) return false;
            int status = *m_pos;
            if (status < 0x80) {
                if (running == 0) return false;  // data byte with no status to run on
                status = running;
            } else {
                ++m_pos;
            }
            if (status < 0xF0) {
                running = status;
                const int length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
                for (int i = 0; i < length; ++i) {
                    if (m_pos >= m_end || *m_pos >= 0x80) return false;
                    ++m_pos;
                }
                continue;
            }
            running = 0;  // system exclusive and meta events cancel running status
            if (status == 0xF0) {
                std::uint32_t length = 0;
                if (!varlen(length) || !skip(length)) return false;
            } else if (status == 0xFF) {
                if (m_pos >= m_end || *m_pos >= 0x80) return false;
                const int type = *m_pos++;
                std::uint32_t length = 0;
                if (!varlen(length) || length > static_cast<std::size_t>(m_end - m_pos)) return false;
                const unsigned char* body = m_pos;
                m_pos += length;
                if (!meta(type, body, length, ticks, tempos)) return false;
                if (type == 0x2F) return true;  // end of track: whatever follows in the chunk is ignored
            } else {
                return false;  // 0xF7 escapes and system messages have no place in a file FluidSynth reads
            }
        }
        return true;  // a track may end with its chunk instead of an end-of-track event
    }

private:
    bool varlen(std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (m_pos >= m_end) return false;
            const unsigned char c = *m_pos++;
            value = (value << 7) | (c & 0x7Fu);
            if ((c & 0x80) == 0) return true;
        }
        return false;
    }

    bool skip(std::uint32_t length)
    {
        if (length > static_cast<std::size_t>(m_end - m_pos)) return false;
        m_pos += length;
        return true;
    }

    static bool meta(int type, const unsigned char* body, std::uint32_t length, std::int64_t ticks,
                     std::vector<TempoChange>& tempos)
    {
        switch (type) {
        case 0x2F: return length == 0;
        case 0x51: {
            if (length != 3) return false;
            const int tempo = (body[0] << 16) | (body[1] << 8) | body[2];
            if (tempo == 0) return false;
            tempos.push_back({ticks, tempo});
            return true;
        }
        case 0x54: return length == 5;
        case 0x58: return length == 4;
        case 0x59: return length == 2;
        default: return true;
        }
    }

    const unsigned char* m_pos;
    const unsigned char* m_end;
};

double secondsUntil(std::int64_t endTick, std::vector<TempoChange> tempos, int division)
{
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    double micros = 0.0;
    std::int64_t tick = 0;
    int tempo = kDefaultTempo;
    for (const TempoChange& change : tempos) {
        if (change.tick >= endTick) break;
        micros += static_cast<double>(change.tick - tick) * tempo / division;
        tick = change.tick;
        tempo = change.tempo;
    }
    micros += static_cast<double>(endTick - tick) * tempo / division;
    return micros / 1e6;
}

}  // namespace

std::optional<MidiInfo> inspectMidi(const unsigned char* data, std::size_t size)
{
    if (data == nullptr || size < 14) return std::nullopt;
    if (!std::equal(data, data + 4, "MThd") || be32(data + 4) != 6) return std::nullopt;
    const std::uint16_t format = be16(data + 8);
    const std::uint16_t declaredTracks = be16(data + 10);
    const std::uint16_t division = be16(data + 12);
    // Format 2 (independent sequences) and SMPTE time are not played by FluidSynth.
    if (format > 1 || declaredTracks == 0 || declaredTracks > kMaxTracks) return std::nullopt;
    if ((division & 0x8000) != 0 || division == 0) return std::nullopt;

    MidiInfo info;
    std::vector<TempoChange> tempos;
    std::int64_t endTick = 0;
    std::size_t pos = 14;
    while (info.tracks < declaredTracks) {
        if (size - pos < 8) return std::nullopt;
        const unsigned char* chunk = data + pos;
        if (!std::all_of(chunk, chunk + 4, [](unsigned char c) { return c >= 0x20 && c < 0x7F; })) return std::nullopt;
        const std::uint32_t length = be32(chunk + 4);
        if (length > size - pos - 8) return std::nullopt;
        if (std::equal(chunk, chunk + 4, "MTrk")) {
            std::int64_t ticks = 0;
            TrackReader reader(chunk + 8, chunk + 8 + length);
            if (!reader.read(ticks, tempos)) return std::nullopt;
            endTick = std::max(endTick, ticks);
            ++info.tracks;
        }
        pos += 8 + std::size_t{length};
    }
    info.endTick = static_cast<int>(endTick);
    info.seconds = secondsUntil(endTick, std::move(tempos), division);
    if (info.seconds > kMaxMidiSeconds) return std::nullopt;
    return info;
}

}  // namespace media
