#include "media/MidiVoice.h"

#include "media/FluidSynthLibrary.h"
#include "media/MciError.h"
#include "media/Synth.h"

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
    if (m_player != nullptr) fluid().delete_fluid_player(m_player);
}

int MidiVoice::start(const std::vector<unsigned char>& bytes, const MidiInfo& info)
{
    if (!m_synth || bytes.empty()) return UnplayableFile;
    m_endTick = info.endTick;
    m_synth->reset();
    m_player = fluid().new_fluid_player(m_synth->get());
    if (m_player == nullptr) return UnplayableFile;
    // Never looped: FluidSynth retries a file that fails to load for as long as loops remain.
    fluid().fluid_player_set_loop(m_player, 1);
    if (fluid().fluid_player_add_mem(m_player, bytes.data(), bytes.size()) != FLUID_OK) {
        return UnplayableFile;
    }
    if (fluid().fluid_player_play(m_player) != FLUID_OK) return UnplayableFile;
    synthesize(*m_synth, m_prime.data(), kPrimeFrames);
    // The player reads the file in that first block; done already means it could not.
    if (fluid().fluid_player_get_status(m_player) == FLUID_PLAYER_DONE) return UnplayableFile;
    m_primeLeft = kPrimeFrames;
    return Ok;
}

bool MidiVoice::eventsSent()
{
    return fluid().fluid_player_get_status(m_player) == FLUID_PLAYER_DONE ||
           fluid().fluid_player_get_current_tick(m_player) >= m_endTick;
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
    if (m_ended || frames == 0) return 0;
    std::size_t produced = 0;
    if (m_primeLeft > 0) {
        produced = std::min(frames, m_primeLeft);
        std::memcpy(out, m_prime.data() + 2 * (kPrimeFrames - m_primeLeft), produced * 2 * sizeof(float));
        m_primeLeft -= produced;
    }
    if (produced < frames) synthesize(*m_synth, out + 2 * produced, frames - produced);
    if (!m_eventsSent) {
        m_eventsSent = eventsSent();
        return frames;
    }
    return findEnd(out, frames);  // a song that ended on this block's last frame returns 0 next time
}

std::unique_ptr<Synth> MidiVoice::takeSynth()
{
    if (m_player != nullptr) {
        fluid().fluid_player_stop(m_player);
        fluid().delete_fluid_player(m_player);
        m_player = nullptr;
    }
    if (m_synth) m_synth->reset();
    return std::move(m_synth);
}

}  // namespace media
