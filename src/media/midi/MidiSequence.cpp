#include "media/midi/MidiSequence.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace media {
namespace {

constexpr int kDefaultTempo = 500000;  // microseconds per quarter note, until the file sets one

// Milliseconds per tick at `tempo`, rounded to a float as FluidSynth's player rounds it.
double tickMillis(int tempo, int division)
{
    return static_cast<float>(tempo) / static_cast<float>(division) / 1000.0f;
}

// Time in the file: which tick is due at a millisecond of the song, and the first millisecond at which
// a tick is.
class SongClock {
public:
    SongClock(std::vector<std::pair<std::int64_t, int>> tempos, int division)
    {
        const double smpte = smpteTicksPerSecond(division);
        if (smpte > 0.0) {  // SMPTE time: every tick lasts the same, whatever tempo the file sets
            m_segments.push_back({0, 0.0, 1000.0 / smpte});
            return;
        }
        std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        m_segments.push_back({0, 0.0, tickMillis(kDefaultTempo, division)});
        for (const auto& [tick, tempo] : tempos) {
            Segment& last = m_segments.back();
            if (tick == last.tick) {
                last.tickMillis = tickMillis(tempo, division);  // of two changes at one tick, the later holds
                continue;
            }
            const double at = last.millis + static_cast<double>(tick - last.tick) * last.tickMillis;
            m_segments.push_back({tick, at, tickMillis(tempo, division)});
        }
    }

    // The first whole millisecond at which `tick` is due.
    std::uint32_t millisOf(std::int64_t tick) const
    {
        if (tick <= 0) return 0;
        // A guess from the tick's exact time, then a search outwards and inwards that needs only that the
        // tick due grows with the time.
        const Segment& s = segmentOfTick(tick);
        const double guess = s.millis + (static_cast<double>(tick - s.tick) - 0.5) * s.tickMillis;
        const auto due = [&](std::uint64_t millis) { return tickAt(millis) >= tick; };
        std::uint64_t lo = 0;
        std::uint64_t hi = static_cast<std::uint64_t>(std::clamp(guess, 0.0, 1e15));
        if (due(hi)) {
            for (std::uint64_t step = 1;; step *= 2) {
                if (hi == 0) return 0;
                const std::uint64_t probe = hi > step ? hi - step : 0;
                if (!due(probe)) {
                    lo = probe;
                    break;
                }
                hi = probe;
            }
        } else {
            lo = hi;
            for (std::uint64_t step = 1;; step *= 2) {
                const std::uint64_t probe = lo + step;
                if (due(probe)) {
                    hi = probe;
                    break;
                }
                lo = probe;
            }
        }
        while (hi - lo > 1) {  // not due at lo, due at hi
            const std::uint64_t mid = lo + (hi - lo) / 2;
            (due(mid) ? hi : lo) = mid;
        }
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(hi, std::numeric_limits<std::uint32_t>::max()));
    }

private:
    struct Segment {
        std::int64_t tick;  // where a tempo takes effect
        double millis;      // the time of that tick
        double tickMillis;
    };

    // The tick due at `millis`: the nearest whole tick at the tempo in force then, halves rounded up as
    // FluidSynth's player rounds them (its cast of x + 0.5, x never negative).
    std::int64_t tickAt(std::uint64_t millis) const
    {
        const auto at = static_cast<double>(millis);
        const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), at,
                                            [](double m, const Segment& s) { return m < s.millis; });
        const Segment& s = *(after - 1);
        return s.tick + static_cast<std::int64_t>(std::floor((at - s.millis) / s.tickMillis + 0.5));
    }

    const Segment& segmentOfTick(std::int64_t tick) const
    {
        const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), tick,
                                            [](std::int64_t t, const Segment& s) { return t < s.tick; });
        return *(after - 1);
    }

    std::vector<Segment> m_segments;  // the first at tick 0
};

// Gathers the events to send, each with its tick in place of its time for now, and the tempo map.
class Gathering final : public MidiEventSink {
public:
    Gathering(std::vector<MidiSequence::Event>& events, std::vector<unsigned char>& sysex)
        : m_events(events),
          m_sysex(sysex)
    {}

    bool event(const MidiEvent& e) override
    {
        const auto tick = static_cast<std::uint32_t>(e.tick);
        if (e.status < 0xF0) {
            m_events.push_back({tick, static_cast<std::uint8_t>(e.status), static_cast<std::uint8_t>(e.data1),
                                static_cast<std::uint8_t>(e.data2), 0, 0});
        } else if (e.status == 0xF0) {
            std::uint32_t length = e.length;
            if (length > 0 && e.data[length - 1] == 0xF7) --length;  // the synthesizer takes the bytes between
            if (length == 0) return true;
            m_events.push_back({tick, 0xF0, 0, 0, static_cast<std::uint32_t>(m_sysex.size()), length});
            m_sysex.insert(m_sysex.end(), e.data, e.data + length);
        } else if (e.meta == MidiEvent::kSystemReset) {
            m_events.push_back({tick, 0xFF, 0, 0, 0, 0});
        } else if (e.meta == 0x51) {
            tempos.emplace_back(e.tick, (e.data[0] << 16) | (e.data[1] << 8) | e.data[2]);
        }
        return true;
    }
    void trackEnd(int, std::int64_t tick) override { endTick = std::max(endTick, tick); }

    std::vector<std::pair<std::int64_t, int>> tempos;
    std::int64_t endTick = 0;

private:
    std::vector<MidiSequence::Event>& m_events;
    std::vector<unsigned char>& m_sysex;
};

}  // namespace

// The synthesizer's clock, as FluidSynth keeps it: whole milliseconds at the start of each block.
class BlockClock {
public:
    explicit BlockClock(int sampleRate) : m_sampleRate(sampleRate) {}

    // The clock at the first block at which it reads `millis` or more.
    std::uint32_t atOrAfter(std::uint32_t millis) const
    {
        auto block = static_cast<std::uint64_t>(static_cast<double>(millis) * m_sampleRate / (1000.0 * kBlockFrames));
        while (block > 0 && millisAt(block - 1) >= millis) --block;
        while (millisAt(block) < millis) ++block;
        return static_cast<std::uint32_t>(
            std::min<std::uint64_t>(millisAt(block), std::numeric_limits<std::uint32_t>::max()));
    }

private:
    static constexpr std::uint64_t kBlockFrames = 64;
    std::uint64_t millisAt(std::uint64_t block) const
    {
        return static_cast<std::uint64_t>(1000.0 * static_cast<double>(block * kBlockFrames) / m_sampleRate);
    }
    double m_sampleRate;
};

MidiSequence::MidiSequence(const unsigned char* data, std::size_t size, int sampleRate)
{
    Gathering gathering(m_events, m_sysex);
    m_events.reserve(std::min(size / 2, kMaxMidiEvents));  // every event takes two bytes at least
    int division = 0;
    if (!readMidiEvents(data, size, gathering, division) || sampleRate <= 0) {
        m_events.clear();  // not a well-formed file: nothing to send
        return;
    }
    time(std::move(gathering.tempos), gathering.endTick, division, sampleRate);
}

std::optional<MidiSequence::Inspected> MidiSequence::inspected(const unsigned char* data, std::size_t size,
                                                               int sampleRate, std::string* refusal)
{
    try {
        std::unique_ptr<MidiSequence> sequence(new MidiSequence());
        Gathering gathering(sequence->m_events, sequence->m_sysex);
        sequence->m_events.reserve(std::min(size / 2, kMaxMidiEvents));  // every event takes two bytes at least
        std::optional<MidiInfo> info = inspectMidi(data, size, refusal, &gathering);
        if (!info) return std::nullopt;
        if (sampleRate <= 0) {
            if (refusal != nullptr && refusal->empty()) *refusal = "no sample rate to play it at";
            return std::nullopt;
        }
        sequence->time(std::move(gathering.tempos), gathering.endTick, info->division, sampleRate);
        return Inspected{*info, std::move(sequence)};
    } catch (const std::bad_alloc&) {
        if (refusal != nullptr && refusal->empty()) *refusal = "out of memory";
        return std::nullopt;
    }
}

void MidiSequence::time(std::vector<std::pair<std::int64_t, int>> tempos, std::int64_t endTick, int division,
                        int sampleRate)
{
    const SongClock clock(std::move(tempos), division);
    const BlockClock blocks(sampleRate);
    std::int64_t lastTick = -1;
    std::uint32_t lastMillis = 0;
    for (Event& event : m_events) {
        if (event.millis != lastTick) {  // chords share a tick: one search for all their notes
            lastTick = event.millis;
            lastMillis = blocks.atOrAfter(clock.millisOf(lastTick));
        }
        event.millis = lastMillis;
    }
    // Track by track, each in file order, as the player sends the events due at one block.
    const auto earlier = [](const Event& a, const Event& b) { return a.millis < b.millis; };
    if (!std::is_sorted(m_events.begin(), m_events.end(), earlier))
        std::stable_sort(m_events.begin(), m_events.end(), earlier);
    m_endMillis = clock.millisOf(endTick);
    m_valid = true;
}

}  // namespace media
