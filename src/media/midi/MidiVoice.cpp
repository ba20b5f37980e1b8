/*
 * Plays a song by letting the synthesizer's own rendering drive the sending of its events. start()
 * resets the synthesizer, sets up a sequencer on it and renders a first block; render() then hands
 * out that block and synthesizes the rest. While it synthesizes, the sequencer calls onClock(),
 * and send() dispatches what is due and asks for the next call, so m_next and m_millis advance
 * inside synthesize(). Once allSent() holds, findEnd() looks for the end of the sound. The
 * sequencer must be gone before the synthesizer is reset for return or destroyed.
 */
#include "media/midi/MidiVoice.h"

#include "media/MciError.h"
#include "media/midi/FluidSynthLibrary.h"
#include "media/midi/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace media {
namespace {

constexpr std::size_t kTailFadeFrames = 512;

// Left and right go to the same buffer at offsets 0 and 1 with a stride of 2, which gives
// interleaved stereo, so `out` needs room for 2 * frames floats.
void synthesize(Synth& synth, float* out, std::size_t frames)
{
    synth.fluid().fluid_synth_write_float(synth.get(), static_cast<int>(frames), out, 0, 2, out, 1, 2);
}

}  // namespace

MidiVoice::MidiVoice(std::shared_ptr<PlaybackControl> control, std::unique_ptr<Synth> synth, int sampleRate)
    : Voice(std::move(control)),
      m_synth(std::move(synth)),
      m_sampleRate(sampleRate)
{}

MidiVoice::~MidiVoice() { stopClock(); }

bool MidiVoice::startClock()
{
    // A sequencer on the synthesizer's sample timer: its time is the synthesizer's rendered frames in
    // milliseconds, read between blocks, and its only client is this voice.
    const FluidSynthLibrary& lib = fluid();
    m_clock = lib.new_fluid_sequencer2(0);
    if (m_clock == nullptr) return false;
    m_wake = lib.new_fluid_event();
    // What was created before a failure stays in m_clock and m_wake for stopClock() to free.
    if (m_wake == nullptr || lib.fluid_sequencer_register_fluidsynth(m_clock, m_synth->get()) == FLUID_FAILED)
        return false;
    const fluid_seq_id_t self = lib.fluid_sequencer_register_client(m_clock, "tamaroku", &MidiVoice::onClock, this);
    if (self == FLUID_FAILED) return false;
    lib.fluid_event_set_source(m_wake, -1);
    lib.fluid_event_set_dest(m_wake, self);
    // The type matters: onClock() acts on timer events and ignores the rest. This one event is set
    // up once and serves every wakeAt().
    lib.fluid_event_timer(m_wake, nullptr);
    wakeAt(0);
    return true;
}

// fluid() goes through m_synth, so this has to run while the voice still holds it. The pointers
// are cleared so that a second call, such as the destructor's after takeSynth(), does nothing.
void MidiVoice::stopClock()
{
    // The sequencer holds a timer inside the synthesizer, so it goes before the synthesizer does.
    if (m_clock != nullptr) fluid().delete_fluid_sequencer(m_clock);
    if (m_wake != nullptr) fluid().delete_fluid_event(m_wake);
    m_clock = nullptr;
    m_wake = nullptr;
}

int MidiVoice::start(std::unique_ptr<const MidiSequence> sequence)
{
    if (!m_synth || !sequence || !sequence->valid()) return UnplayableFile;
    m_sequence = std::move(sequence);
    m_synth->reset();
    if (!startClock()) return UnplayableFile;
    // The first block sends what is due at once; that takes effect after it.
    synthesize(*m_synth, m_prime.data(), kPrimeFrames);
    if (m_millis < 0) return UnplayableFile;  // the clock never started
    m_primeLeft = kPrimeFrames;
    return Ok;
}

void MidiVoice::onClock(unsigned int millis, fluid_event_t* event, fluid_sequencer_t*, void* voice)
{
    auto* self = static_cast<MidiVoice*>(voice);
    if (self->fluid().fluid_event_get_type(event) != FLUID_SEQ_TIMER) return;  // the client going with the clock
    self->send(millis);
}

// The last argument makes the time absolute; with 0 it would count from the present moment.
void MidiVoice::wakeAt(std::uint32_t millis) { fluid().fluid_sequencer_send_at(m_clock, m_wake, millis, 1); }

// Both halves are needed: a track may end well after its last event, and that silence belongs to
// the song.
bool MidiVoice::allSent() const { return m_next == m_sequence->size() && m_millis >= m_sequence->endMillis(); }

void MidiVoice::send(std::uint32_t millis)
{
    m_millis = millis;
    std::size_t work = 0;
    for (; m_next < m_sequence->size(); ++m_next) {
        const MidiSequence::Event& event = (*m_sequence)[m_next];
        if (event.millis > millis) {
            wakeAt(event.millis);
            return;
        }
        // The cost is added before sending, and an event over the bound stays at m_next for the
        // next call. Eight system exclusive messages use up 8 * 16 = 128; a ninth would make 144
        // and waits. As one event costs at most 16, each call with something due sends at least
        // one.
        work += event.status >= 0xF0 ? kSysexWork : 1;
        if (work > kWorkPerBlock) {
            wakeAt(millis + 1);  // the rest is due at the next block
            return;
        }
        dispatch(event);
    }
    // With no event left nothing else would call back, and m_millis would stay short of the end.
    // If the last event is at 1000 and the song ends at 3000, this asks for one more call at 3000.
    if (millis < m_sequence->endMillis()) wakeAt(m_sequence->endMillis());
}

void MidiVoice::dispatch(const MidiSequence::Event& event)
{
    const FluidSynthLibrary& lib = fluid();
    fluid_synth_t* synth = m_synth->get();
    const int channel = event.status & 0x0F;
    switch (event.status & 0xF0) {
    case 0x80: lib.fluid_synth_noteoff(synth, channel, event.data1); break;
    case 0x90: lib.fluid_synth_noteon(synth, channel, event.data1, event.data2); break;
    case 0xA0: lib.fluid_synth_key_pressure(synth, channel, event.data1, event.data2); break;
    case 0xB0: lib.fluid_synth_cc(synth, channel, event.data1, event.data2); break;
    case 0xC0: lib.fluid_synth_program_change(synth, channel, event.data1); break;
    case 0xD0: lib.fluid_synth_channel_pressure(synth, channel, event.data1); break;
    // The bend is 14 bits, the low seven in data1: data1 0 and data2 64 give 8192, the centre.
    case 0xE0: lib.fluid_synth_pitch_bend(synth, channel, (event.data2 << 7) | event.data1); break;
    default:
        if (event.status == 0xFF) {
            lib.fluid_synth_system_reset(synth);
            break;
        }
        lib.fluid_synth_sysex(synth, reinterpret_cast<const char*>(m_sequence->sysex(event)),
                              static_cast<int>(event.length), nullptr, nullptr, nullptr, 0);
        break;
    }
}

// Returns how many of the frames belong to the song, setting m_ended when it stops. The counters
// carry over between calls, so the quiet stretch may span several. At 48 kHz it takes 12000 quiet
// frames in a row, or 384000 frames of tail before the fade begins.
std::size_t MidiVoice::findEnd(float* frames, std::size_t count)
{
    const auto quietLimit = static_cast<std::size_t>(kQuietSeconds * m_sampleRate);
    const auto tailLimit = static_cast<std::size_t>(kMaxTailSeconds * m_sampleRate);
    for (std::size_t i = 0; i < count; ++i) {
        float* frame = frames + 2 * i;
        if (m_tailFadeLeft > 0) {
            // A note held past the tail limit fades instead of clicking off.
            const float gain = static_cast<float>(m_tailFadeLeft) / kTailFadeFrames;
            frame[0] *= gain;
            frame[1] *= gain;
            if (--m_tailFadeLeft == 0) {
                m_ended = true;
                return i + 1;
            }
        }
        const float level = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
        m_quietFrames = level < kQuietLevel ? m_quietFrames + 1 : 0;
        if (m_quietFrames >= quietLimit) {
            m_ended = true;
            return i + 1;
        }
        // Equality starts the fade once, from the following frame: its gain runs from 512/512 down
        // to 1/512.
        if (++m_tailFrames == tailLimit) m_tailFadeLeft = kTailFadeFrames;
    }
    return count;
}

std::size_t MidiVoice::render(float* out, std::size_t frames)
{
    if (m_ended || frames == 0 || !m_sequence) return 0;
    std::size_t produced = 0;
    if (m_primeLeft > 0) {
        produced = std::min(frames, m_primeLeft);
        // The offset counts floats already handed out. If 40 frames are asked for first, 24
        // remain, and the next call copies from float 80.
        std::memcpy(out, m_prime.data() + 2 * (kPrimeFrames - m_primeLeft), produced * 2 * sizeof(float));
        m_primeLeft -= produced;
    }
    if (produced < frames) synthesize(*m_synth, out + 2 * produced, frames - produced);
    // The call that sees the last event sent is returned whole; the search for quiet starts with
    // the next one, so rests within the song are not counted.
    if (!m_eventsSent) {
        m_eventsSent = allSent();
        return frames;
    }
    return findEnd(out, frames);  // a song that ended on this block's last frame returns 0 next time
}

// The clock is stopped first because that needs the synthesizer. render() must not be using it by
// then, nor be called on a voice still playing afterwards.
std::unique_ptr<Synth> MidiVoice::takeSynth()
{
    stopClock();
    if (m_synth) m_synth->reset();
    return std::move(m_synth);
}

// Without a receiver the synthesizer stays here and is freed with the voice. A repeated call finds
// none and hands nothing over.
void MidiVoice::handBack()
{
    if (!m_receiver) return;
    if (std::unique_ptr<Synth> synth = takeSynth()) m_receiver(std::move(synth));
}

}  // namespace media
