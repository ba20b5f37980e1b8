#include "media/midi/MidiFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

namespace media {
namespace {

constexpr std::int64_t kMaxTicks = 1 << 30;  // keeps tick arithmetic far from overflow
constexpr int kDefaultTempo = 500000;        // microseconds per quarter note

std::uint32_t be32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t be16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// "12.3 s".
std::string secondsText(double seconds)
{
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1f s", seconds);
    return text.data();
}

// Says why a file is refused, when the caller asked, and refuses it.
bool refuse(std::string* refusal, const std::string& reason)
{
    if (refusal != nullptr && refusal->empty()) *refusal = reason;
    return false;
}

// Reads one track chunk's events; `end` is the chunk's end. Returns false on any malformation.
class TrackReader {
public:
    TrackReader(const unsigned char* pos, const unsigned char* end, int track) : m_pos(pos), m_end(end)
    {
        m_event.track = track;
    }

    bool read(MidiEventSink& sink)
    {
        int running = 0;
        while (m_pos < m_end) {
            if (!readDeltaTime() || !readStatus(running)) return false;
            if (m_event.status < 0xF0) {
                if (!readChannelData() || !sink.event(m_event)) return false;
                continue;
            }
            if (!readMetaOrSysex() || !sink.event(m_event)) return false;
            if (m_event.meta == 0x2F) break;  // end of track: whatever follows in the chunk is ignored
        }
        sink.trackEnd(m_event.track, m_event.tick);  // a track may end with its chunk instead of an end-of-track event
        return true;
    }

    // Where the reader stands in the file: just past what it found malformed, when read() failed.
    const unsigned char* position() const { return m_pos; }

private:
    // The delta time before the next event, added to the event's tick.
    bool readDeltaTime()
    {
        std::uint32_t delta = 0;
        if (!varlen(delta)) return false;
        m_event.tick += delta;
        return m_event.tick <= kMaxTicks;
    }

    // The event's status byte, or the running status before a data byte; the event's other fields cleared.
    bool readStatus(int& running)
    {
        if (m_pos >= m_end) return false;
        int status = *m_pos;
        if (status < 0x80) {
            if (running == 0) return false;  // data byte with no status to run on
            status = running;
        } else {
            ++m_pos;
        }
        MidiEvent& e = m_event;
        e.status = status;
        e.data1 = e.data2 = e.meta = 0;
        e.data = nullptr;
        e.length = 0;
        running = status < 0xF0 ? status : 0;  // system exclusive and meta events cancel running status
        return true;
    }

    // A channel message's one or two data bytes.
    bool readChannelData()
    {
        const int kind = m_event.status & 0xF0;
        const int length = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
        for (int i = 0; i < length; ++i) {
            if (m_pos >= m_end || *m_pos >= 0x80) return false;
            (i == 0 ? m_event.data1 : m_event.data2) = *m_pos++;
        }
        return true;
    }

    // A meta event's type, or a system exclusive message, and the data that follows its length.
    bool readMetaOrSysex()
    {
        MidiEvent& e = m_event;
        if (e.status == 0xFF) {
            if (m_pos >= m_end || *m_pos >= 0x80) return false;
            e.meta = *m_pos++;
        } else if (e.status != 0xF0) {
            return false;  // 0xF7 escapes and system messages have no place in a file
        }
        if (!varlen(e.length) || e.length > static_cast<std::size_t>(m_end - m_pos)) return false;
        e.data = m_pos;
        m_pos += e.length;
        return e.status != 0xFF || metaIsWellFormed(e);
    }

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

    static bool metaIsWellFormed(const MidiEvent& e)
    {
        switch (e.meta) {
        case 0x2F: return e.length == 0;
        case 0x51: return e.length == 3 && (e.data[0] | e.data[1] | e.data[2]) != 0;  // no zero tempo
        case 0x54: return e.length == 5;
        case 0x58: return e.length == 4;
        case 0x59: return e.length == 2;
        default: return true;
        }
    }

    const unsigned char* m_pos;
    const unsigned char* m_end;
    MidiEvent m_event;
};

struct TempoChange {
    std::int64_t tick;
    int tempo;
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

// Every event is marked by its tick, shifted left once, with the low bit set for system exclusive.
using EventMark = std::uint32_t;
constexpr EventMark kSysexBit = 1;

// True when no stretch of kMidiWindowSeconds holds more events, or more system exclusive messages, than
// allowed: all tracks together, timed by the tempo map.
bool denseNowhere(std::vector<EventMark> marks, const TempoMap& map, std::string* refusal)
{
    if (!std::is_sorted(marks.begin(), marks.end())) std::sort(marks.begin(), marks.end());
    std::vector<double> times(marks.size());
    std::vector<double> sysexTimes;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        times[i] = map.micros(marks[i] >> 1);
        if ((marks[i] & kSysexBit) != 0) sysexTimes.push_back(times[i]);
    }
    const auto sparse = [refusal](const std::vector<double>& sorted, std::size_t limit, const char* what) {
        // Events i and i + limit closer than the window put limit + 1 events inside it.
        for (std::size_t i = 0; i + limit < sorted.size(); ++i) {
            if (sorted[i + limit] - sorted[i] < kMidiWindowSeconds * 1e6)
                return refuse(refusal, "more than " + std::to_string(limit) + " " + what +
                                           " in a tenth of a second, from " + secondsText(sorted[i] / 1e6));
        }
        return true;
    };
    return sparse(times, kMaxMidiEventsPerWindow, "events") &&
           sparse(sysexTimes, kMaxMidiSysexPerWindow, "system exclusive messages");
}

// Collects what the check needs, and stops at once on a file far past the limits, before its whole
// track has been walked.
class Inspection final : public MidiEventSink {
public:
    explicit Inspection(std::string* refusal) : m_refusal(refusal) {}

    bool event(const MidiEvent& e) override
    {
        m_sameTick = e.track == m_lastTrack && e.tick == m_lastTick ? m_sameTick + 1 : 1;
        m_lastTrack = e.track;
        m_lastTick = e.tick;
        if (m_sameTick > kMaxMidiEventsPerWindow)
            return refuse(m_refusal, "more than " + std::to_string(kMaxMidiEventsPerWindow) + " events at tick " +
                                         std::to_string(e.tick) + " of track " + std::to_string(e.track + 1));
        if (marks.size() >= kMaxMidiEvents)
            return refuse(m_refusal, "more than " + std::to_string(kMaxMidiEvents) + " events");
        marks.push_back((static_cast<EventMark>(e.tick) << 1) | (e.status == 0xF0 ? kSysexBit : 0));
        if ((e.status & 0xF0) == 0xC0) info.programs.set(static_cast<std::size_t>(e.data1));
        if (e.status == 0xFF && e.meta == 0x51)
            tempos.push_back({e.tick, (e.data[0] << 16) | (e.data[1] << 8) | e.data[2]});
        return true;
    }
    void trackEnd(int, std::int64_t tick) override
    {
        endTick = std::max(endTick, tick);
        ++info.tracks;
    }

    MidiInfo info;
    std::vector<TempoChange> tempos;
    std::vector<EventMark> marks;
    std::int64_t endTick = 0;

private:
    std::string* m_refusal;
    int m_lastTrack = -1;
    std::int64_t m_lastTick = -1;
    std::size_t m_sameTick = 0;
};

}  // namespace

bool readMidiEvents(const unsigned char* data, std::size_t size, MidiEventSink& sink, int& division,
                    std::string* refusal)
{
    if (data == nullptr || size < 14) return refuse(refusal, "too short for a MIDI file");
    if (!std::equal(data, data + 4, "MThd") || be32(data + 4) != 6)
        return refuse(refusal, "no MIDI file header (MThd of 6 bytes)");
    const std::uint16_t format = be16(data + 8);
    const std::uint16_t declaredTracks = be16(data + 10);
    division = be16(data + 12);
    // Format 2 (independent sequences) and SMPTE time are not played.
    if (format > 1) return refuse(refusal, "format " + std::to_string(format) + " (formats 0 and 1 are played)");
    if (declaredTracks == 0) return refuse(refusal, "no tracks");
    if (declaredTracks > kMaxMidiTracks)
        return refuse(refusal,
                      std::to_string(declaredTracks) + " tracks, over the limit of " + std::to_string(kMaxMidiTracks));
    if ((division & 0x8000) != 0) return refuse(refusal, "SMPTE time division");
    if (division == 0) return refuse(refusal, "a time division of 0 ticks");

    int tracks = 0;
    std::size_t pos = 14;
    while (tracks < declaredTracks) {
        const auto chunkAt = [pos] { return "the chunk at byte " + std::to_string(pos); };
        if (size - pos < 8)
            return refuse(refusal, "the file ends after " + std::to_string(tracks) + " of its " +
                                       std::to_string(declaredTracks) + " tracks");
        const unsigned char* chunk = data + pos;
        if (!std::all_of(chunk, chunk + 4, [](unsigned char c) { return c >= 0x20 && c < 0x7F; }))
            return refuse(refusal, chunkAt() + " has no name");
        const std::uint32_t length = be32(chunk + 4);
        if (length > size - pos - 8) return refuse(refusal, chunkAt() + " runs past the end of the file");
        if (std::equal(chunk, chunk + 4, "MTrk")) {
            TrackReader reader(chunk + 8, chunk + 8 + length, tracks);
            if (!reader.read(sink))
                return refuse(refusal, "track " + std::to_string(tracks + 1) + " (" + chunkAt() +
                                           ") is malformed at byte " + std::to_string(reader.position() - data));
            ++tracks;
        }
        pos += 8 + std::size_t{length};
    }
    return true;
}

std::optional<MidiInfo> inspectMidi(const unsigned char* data, std::size_t size, std::string* refusal)
{
    Inspection inspection(refusal);
    // Every event takes two bytes at least; growing the marks as they come would copy them over and over.
    inspection.marks.reserve(std::min(size / 2, kMaxMidiEvents + 1));
    int division = 0;
    if (!readMidiEvents(data, size, inspection, division, refusal)) return std::nullopt;
    MidiInfo& info = inspection.info;
    info.endTick = static_cast<int>(inspection.endTick);
    const TempoMap map(std::move(inspection.tempos), division);
    info.seconds = map.micros(inspection.endTick) / 1e6;
    if (info.seconds > kMaxMidiSeconds) {
        refuse(refusal, std::to_string(static_cast<long long>(info.seconds)) + " s long, over the limit of " +
                            std::to_string(static_cast<int>(kMaxMidiSeconds)) + " s");
        return std::nullopt;
    }
    if (!denseNowhere(std::move(inspection.marks), map, refusal)) return std::nullopt;
    return info;
}

}  // namespace media
