#pragma once
// When something silent is due to go: the soundfont once MIDI has ended, the open output once nothing
// plays through it. A spell of quiet starts at the first look that finds it quiet and lasts while every
// look finds it so; what it holds goes once a spell has lasted `keep`. Plain values and functions of
// (state, now), so that the rule is worked out in one place and can be tried on any clock.

#include <chrono>
#include <optional>

namespace media {

struct QuietSpell {
    using Clock = std::chrono::steady_clock;

    bool quiet = false;       // whether the last look found it quiet
    Clock::time_point since;  // when the spell began; the last look's time when it was not quiet
};

// The spell after a look at `now` that finds it `quiet` or not.
QuietSpell look(QuietSpell spell, bool quiet, QuietSpell::Clock::time_point now);

// When the spell ends `keep` after it began; none when it is not quiet, or `keep` is never
// (std::chrono::milliseconds::max()).
std::optional<QuietSpell::Clock::time_point> dueAt(const QuietSpell& spell, std::chrono::milliseconds keep);

// Whether the spell has lasted `keep` at `now`: what it holds goes now.
bool isDue(const QuietSpell& spell, std::chrono::milliseconds keep, QuietSpell::Clock::time_point now);

// The sooner of two moments something is due at, either of which may be none.
std::optional<QuietSpell::Clock::time_point> earliest(std::optional<QuietSpell::Clock::time_point> a,
                                                      std::optional<QuietSpell::Clock::time_point> b);

}  // namespace media
