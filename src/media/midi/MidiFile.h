#pragma once
// Checks that bytes are a well-formed Standard MIDI File before the engine plays them, and walks the
// events of one that is: the check reads every event, and the sequencer that plays it gathers them in
// the same walk.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace media {

struct MidiInfo {
    int endTick = 0;       // the tick of the last event of the longest track
    double seconds = 0.0;  // how long the events last, by the file's tempo map
    int tracks = 0;
    int division = 0;           // the header's: ticks per quarter note, or with its top bit set SMPTE time
    std::bitset<128> programs;  // every program a program change of the file names, on any channel
};

// Longest song we agree to play; anything longer is a corrupt time field, not music.
constexpr double kMaxMidiSeconds = 3600.0;

// What a file may ask of the synthesizer. The sequencer sends every event due in a block of the
// synthesizer (a note costs it a few microseconds, a reset message tens) on the audio thread, and
// keeps every event of the file in memory. Our busiest song has a few dozen events in its busiest
// tenth of a second and an ordinary full arrangement a few hundred; a file past these is built to
// stall the sound, not to be heard.
constexpr double kMidiWindowSeconds = 0.1;
constexpr std::size_t kMaxMidiEventsPerWindow = 1024;  // all tracks together, in any such stretch
constexpr std::size_t kMaxMidiSysexPerWindow = 64;
constexpr std::size_t kMaxMidiEvents = 500000;  // in the whole file
constexpr int kMaxMidiTracks = 128;

// The facts about a playable file, or nothing, and with `refusal` the rule the file broke, in a few words.
// A playable file is a Standard MIDI File of format 0 or 1 (tracks played together) or 2 (patterns
// played one after another, each from the tempo it sets or the default one), in metrical time (ticks
// per quarter note, timed by the tempo) or SMPTE time (24, 25, 29.97 or 30 frames a second, so many
// ticks a frame: tempo events change nothing), with 1 to kMaxMidiTracks tracks, every event inside its
// track chunk, lengths inside the file, and what it sends within the limits above. Its system exclusive
// messages may be divided into an F0 packet and F7 continuation packets, and other F7 packets are
// escapes, their bytes sent as they stand.
// `events`, when given, is handed every event of the same walk as the check reads it (see
// readMidiEvents), so a file is read once for both; what it gathered is of no use when the file is refused.
class MidiEventSink;
std::optional<MidiInfo> inspectMidi(const unsigned char* data, std::size_t size, std::string* refusal = nullptr,
                                    MidiEventSink* events = nullptr);

// One event of a track as the file holds it.
struct MidiEvent {
    std::int64_t tick = 0;  // from the start of the file
    int track = 0;          // 0 for the first track chunk
    // 0x80 to 0xEF: a channel message, its data bytes in data1 and data2 (0 when it has one);
    // 0xF0: a system exclusive message, `data` and `length` the bytes after F0 (a message divided into
    // packets comes whole, at its last packet; `data` lasts until the sink's call returns);
    // 0xFF: a meta event of type `meta`, `data` and `length` its body, or with `meta` kSystemReset the
    // system reset an escape packet sends.
    // An escape packet (F7) comes as the messages its bytes hold: channel messages, system exclusive
    // messages and a system reset; other system messages are for a sequencer's clock, not a synthesizer.
    static constexpr int kSystemReset = -1;
    int status = 0;
    int data1 = 0;
    int data2 = 0;
    int meta = 0;
    const unsigned char* data = nullptr;
    std::uint32_t length = 0;
};

class MidiEventSink {
public:
    virtual ~MidiEventSink() = default;
    // Each event in file order, track by track (a divided message at its last packet, and before a format
    // 2 pattern the default tempo when another is in force); false stops the walk, which then fails.
    virtual bool event(const MidiEvent& event) = 0;
    // The end of a track: the tick of its end-of-track event, or of its last event.
    virtual void trackEnd(int track, std::int64_t tick) = 0;
};

// Walks every event of a file with a well-formed header and tracks, as inspectMidi reads them; false
// when the file is malformed, past the track limit or the sink stopped it, and with `refusal` what was
// wrong where the sink did not say already. In format 2 each track's ticks go on from the end of the one
// before it, and each starts at the default tempo. `division` gets the header's time division: ticks
// per quarter note, or with its top bit set SMPTE time.
bool readMidiEvents(const unsigned char* data, std::size_t size, MidiEventSink& sink, int& division,
                    std::string* refusal = nullptr);

// The ticks a second of a time division in SMPTE time (frames a second times ticks a frame; -29 is
// 30 drop-frame, 29.97 frames a second), or 0 for metrical time or a frame rate SMPTE has not.
double smpteTicksPerSecond(int division);

}  // namespace media
