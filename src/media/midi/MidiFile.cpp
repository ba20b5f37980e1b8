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
    TrackReader(const unsigned char* pos, const unsigned char* end, int track, std::int64_t startTick)
        : m_pos(pos),
          m_end(end)
    {
        m_event.track = track;
        m_event.tick = startTick;
    }

    // After read: the tick at which the track ended.
    std::int64_t endTick() const { return m_event.tick; }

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
        } else if (e.status != 0xF0 && e.status != 0xF7) {
            return false;  // system messages have no place in a file but inside an escape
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

const unsigned char kDefaultTempoBytes[3] = {0x07, 0xA1, 0x20};  // kDefaultTempo, as a tempo event holds it

// Between the track reader and a sink: turns system exclusive and escape packets into the messages
// they send, as a MIDI cable would carry them. A message divided into an F0 packet without F7 and F7
// continuation packets goes whole, at the packet that closes it (one cut short by a message sent before
// it closes, or by its track's end, goes as it stands, as a lone F0 packet always has); any other F7
// packet is an escape, whose bytes are read as MIDI: channel messages (running status within it),
// system exclusive messages (one left open goes on in the next packets) and real-time bytes anywhere.
class Transmission final : public MidiEventSink {
public:
    explicit Transmission(MidiEventSink& sink) : m_sink(sink) {}

    bool event(const MidiEvent& e) override
    {
        if (e.status == 0xFF) {
            if (e.meta == 0x51) m_tempoIsDefault = std::equal(e.data, e.data + 3, kDefaultTempoBytes);
            if (e.meta == 0x2F && !flush()) return false;
            return m_sink.event(e);
        }
        if (e.status == 0xF7) return m_open ? continuePacket(e) : escape(e, e.data, e.length);
        if (!flush()) return false;  // any other message sent closes a divided one
        if (e.status == 0xF0 && (e.length == 0 || e.data[e.length - 1] != 0xF7)) {
            open(e, e.data, e.length);
            return true;
        }
        return m_sink.event(e);
    }

    void trackEnd(int track, std::int64_t tick) override
    {
        m_stopped = m_stopped || !flush();
        m_sink.trackEnd(track, tick);
    }

    // Format 2: a pattern starting at `tick` plays from the default tempo, whatever the one before set.
    bool patternStart(int track, std::int64_t tick)
    {
        if (m_tempoIsDefault) return true;
        MidiEvent tempo;
        tempo.tick = tick;
        tempo.track = track;
        tempo.status = 0xFF;
        tempo.meta = 0x51;
        tempo.data = kDefaultTempoBytes;
        tempo.length = 3;
        return event(tempo);
    }

    // True when the sink stopped the walk at a track's end.
    bool stopped() const { return m_stopped; }

private:
    void open(const MidiEvent& packet, const unsigned char* data, std::size_t length)
    {
        m_open = true;
        m_message.assign(data, data + length);
        m_openAt = packet;
    }

    bool continuePacket(const MidiEvent& packet)
    {
        const unsigned char* end = packet.data + packet.length;
        const unsigned char* close = std::find(packet.data, end, 0xF7);
        const unsigned char* rest = close == end ? end : close + 1;
        m_message.insert(m_message.end(), packet.data, rest);
        m_openAt.tick = packet.tick;
        if (close == end) return true;
        return flush() && escape(packet, rest, static_cast<std::size_t>(end - rest));
    }

    // The open message as it stands, at its last packet.
    bool flush()
    {
        if (!m_open) return true;
        m_open = false;
        MidiEvent message = m_openAt;
        message.status = 0xF0;
        message.data = m_message.data();
        message.length = static_cast<std::uint32_t>(m_message.size());
        return m_sink.event(message);
    }

    bool escape(const MidiEvent& packet, const unsigned char* data, std::size_t length)
    {
        const unsigned char* end = data + length;
        for (const unsigned char* at = data;;) {
            const unsigned char* start = std::find(at, end, 0xF0);
            if (!sendMessages(packet, at, start)) return false;
            if (start == end) return true;
            const unsigned char* close = std::find(start + 1, end, 0xF7);
            if (close == end) {  // the next packets go on with it
                open(packet, start + 1, static_cast<std::size_t>(end - start - 1));
                return true;
            }
            if (!send(packet, 0xF0, 0, 0, start + 1, close + 1)) return false;
            at = close + 1;
        }
    }

    // The channel messages and real-time bytes of a stretch of an escape without system exclusive.
    bool sendMessages(const MidiEvent& packet, const unsigned char* from, const unsigned char* to)
    {
        int running = 0;
        int have = 0;
        int first = 0;
        for (const unsigned char* at = from; at < to; ++at) {
            const int c = *at;
            if (c >= 0xF8) {  // real time, even inside another message: only a reset concerns a synthesizer
                if (c == 0xFF && !send(packet, 0xFF, 0, 0, nullptr, nullptr)) return false;
                continue;
            }
            if (c >= 0x80) {  // a channel message's status, or a system common one that cancels it
                running = c < 0xF0 ? c : 0;
                have = 0;
                continue;
            }
            if (running == 0) continue;  // data with no status: a receiver skips it
            const int kind = running & 0xF0;
            const int needs = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
            if (++have == 1) first = c;
            if (have < needs) continue;
            have = 0;
            if (!send(packet, running, first, needs == 2 ? c : 0, nullptr, nullptr)) return false;
        }
        return true;
    }

    // One message of an escape packet: a system reset (status 0xFF), a system exclusive message from
    // `from` (after F0) to `to`, or a channel message.
    bool send(const MidiEvent& packet, int status, int data1, int data2, const unsigned char* from,
              const unsigned char* to)
    {
        MidiEvent message;
        message.tick = packet.tick;
        message.track = packet.track;
        message.status = status;
        message.meta = status == 0xFF ? MidiEvent::kSystemReset : 0;
        message.data1 = data1;
        message.data2 = data2;
        message.data = from;
        message.length = static_cast<std::uint32_t>(to - from);
        return m_sink.event(message);
    }

    MidiEventSink& m_sink;
    std::vector<unsigned char> m_message;  // a divided system exclusive message so far
    MidiEvent m_openAt;                    // its last packet
    bool m_open = false;
    bool m_tempoIsDefault = true;
    bool m_stopped = false;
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
        const double smpte = smpteTicksPerSecond(division);
        if (smpte > 0.0) {  // a tick lasts the same whatever tempo the file sets
            m_smpteMicrosPerTick = 1e6 / smpte;
            return;
        }
        std::stable_sort(tempos.begin(), tempos.end(),
                         [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
        m_points.push_back({0, 0.0, kDefaultTempo});
        for (const TempoChange& change : tempos) m_points.push_back({change.tick, micros(change.tick), change.tempo});
    }

    // Microseconds from the start to `tick`.
    double micros(std::int64_t tick) const
    {
        if (m_smpteMicrosPerTick > 0.0) return static_cast<double>(tick) * m_smpteMicrosPerTick;
        // The last change at or before `tick`; the first point, at tick 0, always qualifies.
        const auto after = std::upper_bound(m_points.begin(), m_points.end(), tick,
                                            [](std::int64_t t, const TempoPoint& p) { return t < p.tick; });
        const TempoPoint& at = *(after - 1);
        return at.micros + static_cast<double>(tick - at.tick) * at.tempo / m_division;
    }

private:
    int m_division;
    double m_smpteMicrosPerTick = 0.0;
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
        const bool system = e.status == 0xF0 || (e.status == 0xFF && e.meta == MidiEvent::kSystemReset);
        marks.push_back((static_cast<EventMark>(e.tick) << 1) | (system ? kSysexBit : 0));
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

// The check's sink and another, each given every event in turn: one walk for both.
class BothSinks final : public MidiEventSink {
public:
    BothSinks(MidiEventSink& first, MidiEventSink& second) : m_first(first), m_second(second) {}
    bool event(const MidiEvent& e) override { return m_first.event(e) && m_second.event(e); }
    void trackEnd(int track, std::int64_t tick) override
    {
        m_first.trackEnd(track, tick);
        m_second.trackEnd(track, tick);
    }

private:
    MidiEventSink& m_first;
    MidiEventSink& m_second;
};

// Reads one track chunk's events through `transmission`; in format 2, from `start` on, which then moves
// on to the pattern's end. On failure `failedAt` is where the reading stopped.
bool readTrack(Transmission& transmission, const unsigned char* data, std::uint32_t length, int track, bool patterns,
               std::int64_t& start, const unsigned char*& failedAt)
{
    failedAt = data;
    if (patterns && track > 0 && !transmission.patternStart(track, start)) return false;
    TrackReader reader(data, data + length, track, start);
    const bool read = reader.read(transmission) && !transmission.stopped();
    failedAt = reader.position();
    if (!read) return false;
    if (patterns) start = reader.endTick();
    return true;
}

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
    if (format > 2) return refuse(refusal, "format " + std::to_string(format) + " (formats 0, 1 and 2 are played)");
    if (declaredTracks == 0) return refuse(refusal, "no tracks");
    if (declaredTracks > kMaxMidiTracks)
        return refuse(refusal,
                      std::to_string(declaredTracks) + " tracks, over the limit of " + std::to_string(kMaxMidiTracks));
    if (division == 0) return refuse(refusal, "a time division of 0 ticks");
    if ((division & 0x8000) != 0 && smpteTicksPerSecond(division) == 0.0)
        return refuse(refusal, "an SMPTE time division of a frame rate SMPTE has not, or of 0 ticks a frame");

    Transmission transmission(sink);
    // Format 2: each pattern starts where the one before it ended, from the default tempo.
    const bool patterns = format == 2;
    std::int64_t start = 0;
    const unsigned char* malformedAt = nullptr;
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
            if (!readTrack(transmission, chunk + 8, length, tracks, patterns, start, malformedAt))
                return refuse(refusal, "track " + std::to_string(tracks + 1) + " (" + chunkAt() +
                                           ") is malformed at byte " + std::to_string(malformedAt - data));
            ++tracks;
        }
        pos += 8 + std::size_t{length};
    }
    return true;
}

double smpteTicksPerSecond(int division)
{
    if ((division & 0x8000) == 0) return 0.0;
    const int ticksPerFrame = division & 0xFF;
    switch (0x100 - ((division >> 8) & 0xFF)) {  // the high byte is the frame rate, negated
    case 24: return 24.0 * ticksPerFrame;
    case 25: return 25.0 * ticksPerFrame;
    case 29: return 30000.0 / 1001.0 * ticksPerFrame;
    case 30: return 30.0 * ticksPerFrame;
    default: return 0.0;
    }
}

std::optional<MidiInfo> inspectMidi(const unsigned char* data, std::size_t size, std::string* refusal,
                                    MidiEventSink* events)
{
    Inspection inspection(refusal);
    // Every event takes two bytes at least; growing the marks as they come would copy them over and over.
    inspection.marks.reserve(std::min(size / 2, kMaxMidiEvents + 1));
    int division = 0;
    if (events != nullptr) {
        BothSinks both(inspection, *events);
        if (!readMidiEvents(data, size, both, division, refusal)) return std::nullopt;
    } else if (!readMidiEvents(data, size, inspection, division, refusal)) {
        return std::nullopt;
    }
    MidiInfo& info = inspection.info;
    info.division = division;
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
