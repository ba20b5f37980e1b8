#pragma once
// A MIDI playback: the file's events sent to a synthesizer of its own as they fall due, rendered in
// the audio callback. Each block of the synthesizer does a bounded amount of MIDI work, whatever the
// file asks: what is due past that goes at the next block. It ends when every event has been sent and
// the output has stayed below -80 dBFS for a quarter of a second (the release tails may ring on for
// seconds after the last note-off).
//
// The events are sent from inside the synthesizer's rendering, between its blocks, where FluidSynth's
// own player sends them: the song's clock is the synthesizer's count of the frames it rendered, which
// FluidSynth's sequencer reads at each block; it calls back at the millisecond the next event is due.

#include "media/midi/MidiSequence.h"
#include "media/midi/Synth.h"
#include "media/mix/Voice.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

struct _fluid_event_t;
struct _fluid_sequencer_t;

namespace media {
struct FluidSynthLibrary;
namespace testing {
struct VoiceInspection;
}
}  // namespace media

namespace media {

class MidiVoice final : public Voice {
public:
    MidiVoice(std::shared_ptr<PlaybackControl> control, std::unique_ptr<Synth> synth, int sampleRate);
    ~MidiVoice() override;

    // Plays the events of a file read at its inspection and renders the first block here, on the worker.
    // Returns Ok, or UnplayableFile.
    int start(std::unique_ptr<const MidiSequence> sequence);

    std::size_t render(float* out, std::size_t frames) override;
    // The synthesizer back, reset, ready for another playback; the voice plays no more.
    std::unique_ptr<Synth> takeSynth();
    // Where handBack() gives the synthesizer (none: it goes with the voice).
    void handBackTo(std::function<void(std::unique_ptr<Synth>)> receiver) { m_receiver = std::move(receiver); }
    void handBack() override;

    static constexpr float kQuietLevel = 1e-4f;  // -80 dBFS
    static constexpr double kQuietSeconds = 0.25;
    // A note held past the last event (no note-off in the file) is faded out after this long.
    static constexpr double kMaxTailSeconds = 8.0;

    // The MIDI work one block of the synthesizer (64 frames, 1.3 ms at 48 kHz) may do: a channel message counts
    // one, a system exclusive message or a system reset kSysexWork. Our songs' busiest
    // block holds about 60 events; a thousand notes at one tick are spread over eight blocks.
    static constexpr std::size_t kWorkPerBlock = 128;
    static constexpr std::size_t kSysexWork = 16;

private:
    friend struct testing::VoiceInspection;  // counts the events sent, for the tests of the work bound
    std::size_t eventsSent() const { return m_next; }
    static void onClock(unsigned int millis, _fluid_event_t* event, _fluid_sequencer_t* clock, void* voice);
    const FluidSynthLibrary& fluid() const { return m_synth->fluid(); }  // there is a synth while m_clock is
    bool startClock();
    void stopClock();
    // Asks the clock for a call at `millis`, or at the first block past it.
    void wakeAt(std::uint32_t millis);
    bool allSent() const;
    void send(std::uint32_t millis);
    void dispatch(const MidiSequence::Event& event);
    std::size_t findEnd(float* frames, std::size_t count);

    static constexpr std::size_t kPrimeFrames = 64;  // one FluidSynth block
    std::unique_ptr<Synth> m_synth;
    std::function<void(std::unique_ptr<Synth>)> m_receiver;
    std::unique_ptr<const MidiSequence> m_sequence;
    _fluid_sequencer_t* m_clock = nullptr;
    _fluid_event_t* m_wake = nullptr;  // the call the clock is asked for, sent to the voice's own client
    int m_sampleRate;
    std::size_t m_next = 0;      // the next event to send
    std::int64_t m_millis = -1;  // the song's clock at the last block
    std::array<float, 2 * kPrimeFrames> m_prime{};
    std::size_t m_primeLeft = 0;
    bool m_eventsSent = false;
    std::size_t m_quietFrames = 0;
    std::size_t m_tailFrames = 0;
    std::size_t m_tailFadeLeft = 0;
    bool m_ended = false;
};

}  // namespace media
