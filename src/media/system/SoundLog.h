#pragma once
// What the sound engine tells whoever wants to know why a sound is silent: one event for each file
// played, finished, closed, not found or refused, for the soundfont's load, and for each change of the
// output. The engine reports from its worker and loading threads alone, never from the audio callback,
// and builds an event's texts only while a log is set.

#include <memory>
#include <string>
#include <utility>

namespace media {

enum class SoundEventKind {
    Played,            // subject: the file's path
    Finished,          // it ended by itself
    Closed,            // the program closed it, while it sounded or before
    NotFound,          // subject: the path looked for; a bare name when the working folder is unknown
    Unreadable,        // detail: the system's reason
    Refused,           // detail: the rule the file broke
    Silent,            // a MIDI file with no soundfont to play it; detail: why
    SoundfontLoaded,   // subject: the soundfont's path; detail: how much of it
    NoSoundfont,       // no file at the soundfont's path
    SoundfontRefused,  // detail: why it was not loaded
    OutputOpened,      // subject: the driver; detail: the rate
    OutputClosed,      // after a spell of quiet; the next play opens it again
    OutputLost,        // its device went away; the mix plays on in a stand-in
    OutputMadeAgain,   // subject: the driver; detail: the rate
};

struct SoundEvent {
    SoundEventKind kind = SoundEventKind::Played;
    std::string subject;
    std::string detail;
};

// The event as one line, without a line end: "battle03.mid not found in /home/taro".
std::string describe(const SoundEvent& event);

class SoundLog {
public:
    virtual ~SoundLog() = default;
    // Thread-safety: called from the engine's worker and loading threads, at times at once; must return
    // soon (the worker takes no plays meanwhile).
    virtual void report(const SoundEvent& event) = 0;
};

// Where the events go from now on; nullptr: nowhere. A report already under way still reaches the log
// it began with, which the shared pointer keeps alive. Thread-safety: any thread.
void setSoundLog(std::shared_ptr<SoundLog> log);
// Whether a log is set. Thread-safety: any thread; lock-free.
bool soundLogSet();
// Hands the event to the log, if one is set. Thread-safety: any thread but the audio callback.
void reportSound(const SoundEvent& event);

// Builds the event only while a log is set: `make` returns a SoundEvent.
template <typename Make>
void reportSoundWith(Make&& make)
{
    if (soundLogSet()) reportSound(std::forward<Make>(make)());
}

}  // namespace media
