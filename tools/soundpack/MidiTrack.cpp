/*
 * Collects the events of one channel as finished MIDI messages at absolute ticks and serializes
 * them on demand. chord, phrase and pattern all go through note, so transposition and the key
 * range check happen in one place. Events may be added in any order, because chunk sorts a copy
 * before it turns ticks into delta times. chunk leaves the stored events unchanged, so it can be
 * called again with another length or volume scale.
 */
#include "MidiTrack.h"

#include "NoteText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace soundpack {
namespace {

std::uint8_t clamp7(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 127)); }

}  // namespace

// Seven-bit groups are collected lowest first and written in reverse, with the top bit set on all
// but the last byte. 480 is 3 * 128 + 96 and becomes 0x83 0x60; zero still yields one byte.
void appendVarLen(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    std::uint8_t bytes[5];
    int count = 0;
    do {
        bytes[count++] = static_cast<std::uint8_t>(value & 0x7f);
        value >>= 7;
    } while (value != 0);
    while (count > 0) {
        --count;
        out.push_back(static_cast<std::uint8_t>(bytes[count] | (count > 0 ? 0x80 : 0)));
    }
}

MidiTrack::MidiTrack(std::string name, int channel, int program) : m_name(std::move(name)), m_channel(channel)
{
    if (channel < 0 || channel > 15) throw std::invalid_argument("bad channel");
    const auto status = static_cast<std::uint8_t>(0xC0 | channel);
    // Order 1 puts the program change ahead of note-ons at tick 0.
    if (channel != kDrumChannel) add(0.0, 1, {status, clamp7(program)});
}

std::uint32_t MidiTrack::toTick(double beat)
{
    if (beat < 0.0) throw std::invalid_argument("negative position");
    return static_cast<std::uint32_t>(std::lround(beat * kTicksPerBeat));
}

void MidiTrack::add(double beat, int order, std::vector<std::uint8_t> bytes)
{
    m_events.push_back({toTick(beat), order, std::move(bytes)});
}

void MidiTrack::controller(double beat, int number, int value)
{
    add(beat, 1, {static_cast<std::uint8_t>(0xB0 | m_channel), clamp7(number), clamp7(value)});
}

void MidiTrack::pitchBend(double beat, int bend)
{
    // The centre is 8192, sent as two seven-bit halves, low half first: bend 0 becomes 0x00 0x40.
    const int value = std::clamp(bend + 8192, 0, 16383);
    add(beat, 1,
        {static_cast<std::uint8_t>(0xE0 | m_channel), static_cast<std::uint8_t>(value & 0x7f),
         static_cast<std::uint8_t>(value >> 7)});
}

void MidiTrack::note(double beat, double beats, int pitch, int velocity)
{
    const int key = pitch + m_transpose;
    if (key < 0 || key > 127) throw std::invalid_argument("note out of range");
    const std::uint32_t on = toTick(beat);
    // At least one tick long: a note-off on the same tick would sort before its own note-on and
    // leave the note sounding.
    const std::uint32_t off = std::max(on + 1, toTick(beat + beats));
    // Velocity stops at 1 because a note-on with velocity 0 means note-off.
    m_events.push_back({on,
                        2,
                        {static_cast<std::uint8_t>(0x90 | m_channel), clamp7(key),
                         static_cast<std::uint8_t>(std::clamp(velocity, 1, 127))}});
    // Order 0 releases a key before the same key is struck again on that tick.
    m_events.push_back({off, 0, {static_cast<std::uint8_t>(0x80 | m_channel), clamp7(key), 64}});
    // Only notes move the end; a late controller or bend does not lengthen the song.
    m_endTick = std::max(m_endTick, off);
}

void MidiTrack::chord(double beat, double beats, const std::vector<int>& pitches, int velocity)
{
    for (int pitch : pitches) note(beat, beats, pitch, velocity);
}

// The gate shortens the sound, not the spacing: a 0.5-beat note at gate 0.6 sounds for 144 ticks,
// and the next starts after 240. Rests have no pitches and only advance the position.
double MidiTrack::phrase(double beat, std::string_view text, int velocity, double gate)
{
    for (const WrittenNote& written : parsePhrase(text)) {
        // A light accent on the beat keeps long lines from sounding mechanical.
        const bool onBeat = std::abs(beat - std::round(beat)) < 1e-6;
        for (int pitch : written.pitches) note(beat, written.beats * gate, pitch, velocity + (onBeat ? 6 : 0));
        beat += written.beats;
    }
    return beat;
}

// Any other character still advances the position, so 16 characters at 0.25 fill a 4/4 bar.
double MidiTrack::pattern(double beat, std::string_view steps, double stepBeats, int pitch, int velocity)
{
    for (char step : steps) {
        if (step == 'X')
            note(beat, stepBeats * 0.5, pitch, velocity + 20);
        else if (step == 'x')
            note(beat, stepBeats * 0.5, pitch, velocity);
        else if (step == 'g')
            note(beat, stepBeats * 0.5, pitch, velocity / 2);
        beat += stepBeats;
    }
    return beat;
}

std::vector<std::uint8_t> MidiTrack::chunk(std::uint32_t endTick, double volumeScale) const
{
    std::vector<Event> events = m_events;
    // Stability keeps the insertion order of settings on one tick, so the constructor's program
    // change stays ahead of controllers added at beat 0.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    std::vector<std::uint8_t> body;
    appendVarLen(body, 0);
    body.insert(body.end(), {0xFF, 0x03});
    appendVarLen(body, static_cast<std::uint32_t>(m_name.size()));
    body.insert(body.end(), m_name.begin(), m_name.end());

    std::uint32_t now = 0;
    for (const Event& event : events) {
        appendVarLen(body, event.tick - now);
        now = event.tick;
        const std::size_t at = body.size();
        body.insert(body.end(), event.bytes.begin(), event.bytes.end());
        // Controller 7 is channel volume. At a trim of -6 dB the scale is about 0.708, and a
        // stored 112 is written as 79.
        if ((event.bytes[0] & 0xF0) == 0xB0 && event.bytes[1] == 7)
            body[at + 2] = clamp7(static_cast<int>(std::lround(event.bytes[2] * volumeScale)));
    }
    // Events after endTick are kept, and End of Track then follows the last one directly.
    appendVarLen(body, std::max(endTick, now) - now);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> out = {'M', 'T', 'r', 'k'};
    const auto size = static_cast<std::uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(size >> shift));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace soundpack
