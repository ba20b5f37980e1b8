/*
 * Builds a format 1 MIDI file in memory. Tempo changes are kept as a list sorted by tick, tracks
 * collect their own events, and toBytes turns both into one byte stream. Volume trim is applied
 * only during that step, so it covers notes and tracks added after it was set. endTick is the
 * shared measure of length: seconds adds up the tempo list as far as that tick, and toBytes hands
 * it to the chunks for their End of Track.
 */
#include "MidiSong.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace soundpack {
namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

std::uint32_t beatToTick(double beat)
{
    return static_cast<std::uint32_t>(std::lround(beat * MidiTrack::kTicksPerBeat));
}

}  // namespace

// The entry at tick 0 (500000 us, 120 bpm) gives the song a tempo from the start; setting a tempo
// at beat 0 replaces it.
MidiSong::MidiSong(std::string title) : m_title(std::move(title)) { m_tempo.push_back({0, 500000}); }

void MidiSong::setTempoMicros(double beat, std::uint32_t microsPerBeat)
{
    // The MIDI tempo event has three bytes for this value, hence the 24-bit limit.
    if (microsPerBeat == 0 || microsPerBeat > 0xFFFFFF) throw std::invalid_argument("bad tempo");
    const std::uint32_t tick = beatToTick(beat);
    // One entry per tick: the latest call for a position wins.
    std::erase_if(m_tempo, [tick](const TempoChange& change) { return change.tick == tick; });
    m_tempo.push_back({tick, microsPerBeat});
    // seconds takes the next entry as the end of the current one, and toBytes subtracts
    // neighbouring ticks as unsigned numbers, so the order must be ascending.
    std::sort(m_tempo.begin(), m_tempo.end(),
              [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
}

void MidiSong::setTempo(double beat, double bpm)
{
    // 144 bpm gives 60,000,000 / 144 = 416,666.67, stored as 416,667.
    setTempoMicros(beat, static_cast<std::uint32_t>(std::lround(60'000'000.0 / bpm)));
}

void MidiSong::setTimeSignature(int numerator, int denominatorPower)
{
    m_numerator = numerator;
    m_denominatorPower = denominatorPower;
}

MidiTrack& MidiSong::addTrack(std::string name, int channel, int program)
{
    return m_tracks.emplace_back(std::move(name), channel, program);
}

void MidiSong::setLengthBeats(double beats) { m_lengthTick = beatToTick(beats); }

std::uint32_t MidiSong::endTick() const
{
    std::uint32_t end = m_lengthTick;
    for (const MidiTrack& track : m_tracks) end = std::max(end, track.endTick());
    return end;
}

double MidiSong::seconds() const
{
    const std::uint32_t end = endTick();
    double micros = 0.0;
    for (std::size_t i = 0; i < m_tempo.size() && m_tempo[i].tick < end; ++i) {
        // Each tempo holds until the next change or the song's end. 960 ticks at 500000 us are 2
        // beats, so they add one second.
        const std::uint32_t until = i + 1 < m_tempo.size() ? std::min(m_tempo[i + 1].tick, end) : end;
        micros += double(until - m_tempo[i].tick) * m_tempo[i].micros / MidiTrack::kTicksPerBeat;
    }
    return micros / 1e6;
}

std::vector<std::uint8_t> MidiSong::toBytes() const
{
    const std::uint32_t end = endTick();

    // The conductor track carries the title, the metre and every tempo change.
    std::vector<std::uint8_t> conductor;
    // Up to 127 the length fits in a single variable-length byte, which is how it is written
    // below.
    if (m_title.size() > 127) throw std::invalid_argument("title too long");
    conductor.insert(conductor.end(), {0x00, 0xFF, 0x03, static_cast<std::uint8_t>(m_title.size())});
    conductor.insert(conductor.end(), m_title.begin(), m_title.end());
    conductor.insert(conductor.end(), {0x00, 0xFF, 0x58, 0x04, static_cast<std::uint8_t>(m_numerator),
                                       static_cast<std::uint8_t>(m_denominatorPower), 24, 8});
    std::uint32_t now = 0;
    for (const TempoChange& change : m_tempo) {
        appendVarLen(conductor, change.tick - now);
        conductor.insert(conductor.end(),
                         {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(change.micros >> 16),
                          static_cast<std::uint8_t>(change.micros >> 8), static_cast<std::uint8_t>(change.micros)});
        // If the last change lies past the end, the closing delta becomes 0 instead of wrapping
        // around.
        now = change.tick;
    }
    // End of Track for the conductor at the song's end, so every track agrees on the length.
    appendVarLen(conductor, end - std::min(end, now));
    conductor.insert(conductor.end(), {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd'};
    put32(out, 6);
    put16(out, 1);
    // The extra one counts the conductor.
    put16(out, static_cast<std::uint32_t>(m_tracks.size() + 1));
    put16(out, MidiTrack::kTicksPerBeat);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    put32(out, static_cast<std::uint32_t>(conductor.size()));
    out.insert(out.end(), conductor.begin(), conductor.end());
    for (const MidiTrack& track : m_tracks) {
        const std::vector<std::uint8_t> chunk = track.chunk(end, m_volumeScale);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

}  // namespace soundpack
