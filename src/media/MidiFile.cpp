#include "media/MidiFile.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace media {
namespace {

constexpr std::size_t kMaxTracks = 128;      // FluidSynth's player holds no more
constexpr std::int64_t kMaxTicks = 1 << 30;  // keeps FluidSynth's int tick arithmetic far from overflow
constexpr int kDefaultTempo = 500000;        // microseconds per quarter note

// Every event is marked by its tick, shifted left once, with the low bit set for system exclusive.
using EventMark = std::uint32_t;
constexpr EventMark kSysexBit = 1;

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

    bool read(std::int64_t& ticks, std::vector<TempoChange>& tempos, std::vector<EventMark>& marks,
              std::bitset<128>& programs)
    {
        ticks = 0;
        int running = 0;
        std::size_t sameTick = 0;
        while (m_pos < m_end) {
            std::uint32_t delta = 0;
            if (!varlen(delta)) return false;
            ticks += delta;
            if (ticks > kMaxTicks) return false;
            if (m_pos >= m_end) return false;
            // Stops at once on a file far past the limits, before its whole track has been walked.
            sameTick = delta == 0 ? sameTick + 1 : 1;
            if (sameTick > kMaxMidiEventsPerWindow || marks.size() >= kMaxMidiEvents) return false;
            marks.push_back(static_cast<EventMark>(ticks) << 1);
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
                if ((status & 0xF0) == 0xC0) programs.set(m_pos[-1]);
                continue;
            }
            running = 0;  // system exclusive and meta events cancel running status
            if (status == 0xF0) {
                marks.back() |= kSysexBit;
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

// A tempo change: the tick it takes effect at, and the microseconds from the start to that tick.
struct TempoPoint {
    std::int64_t tick;
    double micros;
    int tempo;
};

class TempoMap {
public:
    TempoMap(std::vector<TempoChange> tempos, int division) : m_division(division)
    {
        std::stable_sort(tempos.begin(), tempos.end(),
                         [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
        m_points.push_back({0, 0.0, kDefaultTempo});
        for (const TempoChange& change : tempos) m_points.push_back({change.tick, micros(change.tick), change.tempo});
    }

    // Microseconds from the start to `tick`.
    double micros(std::int64_t tick) const
    {
        // The last change at or before `tick`; the first point, at tick 0, always qualifies.
        const auto after = std::upper_bound(m_points.begin(), m_points.end(), tick,
                                            [](std::int64_t t, const TempoPoint& p) { return t < p.tick; });
        const TempoPoint& at = *(after - 1);
        return at.micros + static_cast<double>(tick - at.tick) * at.tempo / m_division;
    }

private:
    int m_division;
    std::vector<TempoPoint> m_points;
};

// True when no stretch of kMidiWindowSeconds holds more events, or more system exclusive messages, than
// allowed: all tracks together, timed by the tempo map.
bool denseNowhere(std::vector<EventMark> marks, const TempoMap& map)
{
    std::sort(marks.begin(), marks.end());
    std::vector<double> times(marks.size());
    std::vector<double> sysexTimes;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        times[i] = map.micros(marks[i] >> 1);
        if ((marks[i] & kSysexBit) != 0) sysexTimes.push_back(times[i]);
    }
    const auto sparse = [](const std::vector<double>& sorted, std::size_t limit) {
        // Events i and i + limit closer than the window put limit + 1 events inside it.
        for (std::size_t i = 0; i + limit < sorted.size(); ++i) {
            if (sorted[i + limit] - sorted[i] < kMidiWindowSeconds * 1e6) return false;
        }
        return true;
    };
    return sparse(times, kMaxMidiEventsPerWindow) && sparse(sysexTimes, kMaxMidiSysexPerWindow);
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
    std::vector<EventMark> marks;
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
            if (!reader.read(ticks, tempos, marks, info.programs)) return std::nullopt;
            endTick = std::max(endTick, ticks);
            ++info.tracks;
        }
        pos += 8 + std::size_t{length};
    }
    info.endTick = static_cast<int>(endTick);
    const TempoMap map(std::move(tempos), division);
    info.seconds = map.micros(endTick) / 1e6;
    if (info.seconds > kMaxMidiSeconds) return std::nullopt;
    if (!denseNowhere(std::move(marks), map)) return std::nullopt;
    return info;
}

}  // namespace media
