#pragma once
// A checked Standard MIDI File as the events the synthesizer is sent, each marked with the millisecond
// of the song at which it is due. The file's tempo map times every event exactly, tempo changes
// included, so no stretch of sound is sent more events than the file's own timing puts in it; a
// MidiVoice sends them a bounded number at a time.
//
// The time is reckoned as FluidSynth's player reckons it (a millisecond clock, the tick rounded to the
// nearest), and events due at the same moment go in its order (track by track, each in file order):
// a song whose tempo is set once, at its start, sounds exactly as that player plays it. Unlike that
// player, a later tempo change takes effect at its own tick, not at the block of the synthesizer in
// which it is met, so a change can neither drift the song nor make all that follows it due at once.
// A file in SMPTE time has no tempo: the same clock counts its ticks, each a fixed share of a second.

#include "media/midi/MidiFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace media {

class MidiSequence {
public:
    struct Event {
        std::uint32_t millis;  // sent once the song's clock, at the synthesizer's block, has reached it
        std::uint8_t status;   // a channel message's status byte, 0xF0 for system exclusive, 0xFF a system reset
        std::uint8_t data1;
        std::uint8_t data2;
        std::uint32_t at;  // system exclusive: where its bytes (after F0, without a closing F7) begin
        std::uint32_t length;
    };

    // The events of a well-formed file, for a synthesizer at `sampleRate`: its clock moves on a block
    // (64 frames) at a time, and the events due at a block go in the player's order. It reads the file
    // without the limits inspectMidi sets (see inspected() for a file that is to be played).
    // Throws std::bad_alloc when memory runs out.
    MidiSequence(const unsigned char* data, std::size_t size, int sampleRate);

    // A file checked and read in one walk: what inspectMidi says of it and its events for a synthesizer
    // at `sampleRate`, or nothing (with `refusal` why) when inspectMidi refuses it or memory runs out.
    struct Inspected {
        MidiInfo info;
        std::unique_ptr<const MidiSequence> sequence;
    };
    static std::optional<Inspected> inspected(const unsigned char* data, std::size_t size, int sampleRate,
                                              std::string* refusal = nullptr);

    // False when the bytes were not a file the check accepts: there is nothing to play.
    bool valid() const { return m_valid; }
    std::size_t size() const { return m_events.size(); }
    const Event& operator[](std::size_t i) const { return m_events[i]; }
    const unsigned char* sysex(const Event& event) const { return m_sysex.data() + event.at; }
    // The millisecond at which every track has ended: the song's events are all due by then.
    std::uint32_t endMillis() const { return m_endMillis; }

private:
    MidiSequence() = default;
    // Times the gathered events, whose `millis` hold their ticks until then, by the file's tempo map.
    void time(std::vector<std::pair<std::int64_t, int>> tempos, std::int64_t endTick, int division, int sampleRate);

    std::vector<Event> m_events;
    std::vector<unsigned char> m_sysex;
    std::uint32_t m_endMillis = 0;
    bool m_valid = false;
};

}  // namespace media
