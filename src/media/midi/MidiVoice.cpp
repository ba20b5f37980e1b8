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

MidiVoice::~MidiVoice()
{
    // The player holds a timer inside the synthesizer, so it goes first.
    if (m_clock != nullptr) fluid().delete_fluid_player(m_clock);
}

const std::vector<unsigned char>& MidiVoice::clockSong()
{
    // One track: a tempo that makes a tick a millisecond (1000 us a quarter note, one tick a quarter),
    // then nothing until its end, 74 hours on: the player's tick is the song's clock.
    static const std::vector<unsigned char> song = {
        'M',  'T',  'h',  'd',  0,    0,    0,    6,  0, 0, 0, 1, 0, 1,  // format 0, one track, division 1
        'M',  'T',  'r',  'k',  0,    0,    0,    14,                    //
        0x00, 0xFF, 0x51, 0x03, 0x00, 0x03, 0xE8,                        // tempo 1000
        0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00};                       // end of track after 2^28 - 1 ticks
    return song;
}

int MidiVoice::start(std::unique_ptr<const MidiSequence> sequence)
{
    if (!m_synth || !sequence || !sequence->valid()) return UnplayableFile;
    m_sequence = std::move(sequence);
    m_synth->reset();
    const std::vector<unsigned char>& clock = clockSong();
    m_clock = fluid().new_fluid_player(m_synth->get());
    if (m_clock == nullptr || fluid().fluid_player_set_tick_callback(m_clock, &MidiVoice::onClock, this) != FLUID_OK ||
        fluid().fluid_player_add_mem(m_clock, clock.data(), clock.size()) != FLUID_OK ||
        fluid().fluid_player_play(m_clock) != FLUID_OK)
        return UnplayableFile;
    // The first block reads the clock's song and sends what is due at once; that takes effect after it.
    synthesize(*m_synth, m_prime.data(), kPrimeFrames);
    if (m_millis < 0) return UnplayableFile;  // the clock never started
    m_primeLeft = kPrimeFrames;
    return Ok;
}

int MidiVoice::onClock(void* voice, int millis)
{
    static_cast<MidiVoice*>(voice)->send(static_cast<std::uint32_t>(std::max(millis, 0)));
    return FLUID_OK;
}

bool MidiVoice::allSent() const { return m_next == m_sequence->size() && m_millis >= m_sequence->endMillis(); }

void MidiVoice::send(std::uint32_t millis)
{
    m_millis = millis;
    std::size_t work = 0;
    for (; m_next < m_sequence->size(); ++m_next) {
        const MidiSequence::Event& event = (*m_sequence)[m_next];
        if (event.millis > millis) return;
        work += event.status >= 0xF0 ? kSysexWork : 1;
        if (work > kWorkPerBlock) return;  // the rest is due at the next block
        dispatch(event);
    }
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
        std::memcpy(out, m_prime.data() + 2 * (kPrimeFrames - m_primeLeft), produced * 2 * sizeof(float));
        m_primeLeft -= produced;
    }
    if (produced < frames) synthesize(*m_synth, out + 2 * produced, frames - produced);
    if (!m_eventsSent) {
        m_eventsSent = allSent();
        return frames;
    }
    return findEnd(out, frames);  // a song that ended on this block's last frame returns 0 next time
}

std::unique_ptr<Synth> MidiVoice::takeSynth()
{
    if (m_clock != nullptr) {
        fluid().delete_fluid_player(m_clock);
        m_clock = nullptr;
    }
    if (m_synth) m_synth->reset();
    return std::move(m_synth);
}

void MidiVoice::handBack()
{
    if (!m_receiver) return;
    if (std::unique_ptr<Synth> synth = takeSynth()) m_receiver(std::move(synth));
}

}  // namespace media
