/*
 * Reads a Standard MIDI File from memory, checks its structure and sums up its notes, tempos and
 * length. One Reader walks over the chunks of the file and a second one is confined to each track,
 * so an event cannot run on into the next chunk. Tempo changes from all tracks are gathered in one
 * map, and the length in seconds is worked out after the last chunk, when the latest tick is
 * known. A fault ends the reading with an exception, so no partial summary comes back.
 */
#include "SmfSummary.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

// A cursor over the bytes from begin up to, but not including, end. It keeps a reference and not a
// copy, so the bytes must outlive it.
class Reader {
public:
    Reader(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end)
        : m_bytes(bytes),
          m_at(begin),
          m_end(end)
    {}

    bool atEnd() const { return m_at >= m_end; }
    std::uint8_t byte()
    {
        if (m_at >= m_end) throw std::runtime_error("data runs past the end of its chunk");
        return m_bytes[m_at++];
    }
    std::uint8_t peek() const
    {
        if (m_at >= m_end) throw std::runtime_error("data runs past the end of its chunk");
        return m_bytes[m_at];
    }
    // The highest byte comes first: 01 E0 read with a count of two gives 480. A count above four
    // would push the first bytes out of the 32-bit value.
    std::uint32_t fixed(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = value << 8 | byte();
        return value;
    }
    // Each byte gives seven bits, and a set top bit means that another follows: 81 48 gives 1 *
    // 128 + 72 = 200.
    std::uint32_t varLen()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = byte();
            value = value << 7 | (b & 0x7f);
            if ((b & 0x80) == 0) return value;
        }
        throw std::runtime_error("variable-length number longer than four bytes");
    }
    void skip(std::uint32_t count)
    {
        // Compared with what is left instead of adding to the position first, so a huge count
        // cannot wrap around and slip through.
        if (count > m_end - m_at) throw std::runtime_error("data runs past the end of its chunk");
        m_at += count;
    }
    std::size_t position() const { return m_at; }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_at;
    std::size_t m_end;
};

}  // namespace

SmfSummary readSmf(const std::vector<std::uint8_t>& bytes)
{
    SmfSummary summary;
    Reader file(bytes, 0, bytes.size());
    if (file.fixed(4) != 0x4D546864 /* MThd */) throw std::runtime_error("no MThd header");
    const std::uint32_t headerLength = file.fixed(4);
    if (headerLength < 6) throw std::runtime_error("short header");
    summary.format = static_cast<int>(file.fixed(2));
    const int declaredTracks = static_cast<int>(file.fixed(2));
    const std::uint32_t division = file.fixed(2);
    // A header may be longer than the six bytes read here; its declared length decides where the
    // first chunk begins.
    file.skip(headerLength - 6);
    if (division & 0x8000) throw std::runtime_error("SMPTE time division is not expected here");
    if (division == 0) throw std::runtime_error("zero ticks per beat");
    summary.ticksPerBeat = static_cast<int>(division);

    // Tracks are read one after the other but play together, so the map sorts their tempo changes
    // by tick. Of two at the same tick the one read later stays, although both are counted.
    std::map<std::uint64_t, std::uint32_t> tempoAt;  // tick -> microseconds per beat
    std::uint64_t lastTick = 0;
    while (!file.atEnd()) {
        const std::uint32_t id = file.fixed(4);
        const std::uint32_t length = file.fixed(4);
        const std::size_t start = file.position();
        // The skip checks the length against the file before the track's own reader is built from
        // it.
        file.skip(length);
        if (id != 0x4D54726B /* MTrk */) continue;  // unknown chunks are allowed and skipped
        ++summary.trackCount;

        Reader track(bytes, start, start + length);
        std::uint64_t tick = 0;
        std::uint8_t status = 0;
        bool ended = false;
        // Counts the open notes by channel and key, so the same key struck twice needs two
        // note-offs. It starts empty for each track, so a note has to end in the track that began
        // it.
        std::map<std::pair<int, int>, int> sounding;
        while (!track.atEnd() && !ended) {
            tick += track.varLen();
            // A byte without its top bit is already data and belongs to the previous status. It is
            // only peeked at, so that it can still be read as data below.
            if (track.peek() & 0x80)
                status = track.byte();
            else if (status == 0)
                throw std::runtime_error("running status with no status byte");
            if (status == 0xFF) {
                const std::uint8_t type = track.byte();
                const std::uint32_t size = track.varLen();
                if (type == 0x51) {
                    if (size != 3) throw std::runtime_error("tempo event of the wrong size");
                    // The value is in microseconds per beat: 07 A1 20 is 500000, or 120 beats per
                    // minute.
                    tempoAt[tick] = track.fixed(3);
                    ++summary.tempoChanges;
                } else {
                    track.skip(size);
                }
                ended = type == 0x2F;
                // A meta or system exclusive event ends running status, so the next channel event
                // must bring a status byte of its own.
                status = 0;
            } else if (status == 0xF0 || status == 0xF7) {
                track.skip(track.varLen());
                status = 0;
            } else {
                const int kind = status >> 4;
                const int channel = status & 0x0f;
                const std::uint8_t first = track.byte();
                // Program change and channel pressure carry one data byte. Reading a second would
                // swallow the start of the next event.
                const std::uint8_t second = (kind == 0xC || kind == 0xD) ? 0 : track.byte();
                if ((first | second) & 0x80) throw std::runtime_error("data byte with its top bit set");
                if (kind == 0x9 && second > 0) {
                    ++summary.noteOns;
                    ++sounding[{channel, first}];
                } else if (kind == 0x8 || (kind == 0x9 && second == 0)) {
                    auto found = sounding.find({channel, first});
                    // A note-off for a key that is not sounding is ignored, so it cannot go below
                    // zero and cancel out a note left hanging elsewhere.
                    if (found != sounding.end() && found->second > 0) --found->second;
                }
            }
        }
        if (!ended) throw std::runtime_error("a track has no End of Track");
        if (!track.atEnd()) throw std::runtime_error("data after End of Track");
        for (const auto& [key, count] : sounding) summary.unreleasedNotes += count;
        lastTick = std::max(lastTick, tick);
    }
    if (summary.trackCount != declaredTracks) throw std::runtime_error("track count differs from the header");

    // Seconds up to the last tick, each stretch at the tempo in force (120 per minute until the first).
    double micros = 0.0;
    std::uint64_t from = 0;
    std::uint32_t tempo = 500000;
    // With 480 ticks per beat, a change to 250000 at tick 960 and the end at 1920, the first half
    // takes 1 second and the second 0.5, so 1.5 in all. Changes at or after the last tick add no
    // time.
    for (const auto& [tick, value] : tempoAt) {
        if (tick >= lastTick) break;
        micros += double(tick - from) * tempo / summary.ticksPerBeat;
        from = tick;
        tempo = value;
    }
    micros += double(lastTick - from) * tempo / summary.ticksPerBeat;
    summary.seconds = micros / 1e6;
    return summary;
}
