/*
 * Works out quiet spells by value: callers keep what look() returns and pass it to dueAt() or
 * isDue().
 */
#include "media/engine/QuietSpell.h"

#include <algorithm>

namespace media {

QuietSpell look(QuietSpell spell, bool quiet, QuietSpell::Clock::time_point now)
{
    // Looks at 0 s (busy), 5 s and 9 s (both quiet) leave since at 5 s.
    if (!quiet || !spell.quiet) spell.since = now;
    spell.quiet = quiet;
    return spell;
}

std::optional<QuietSpell::Clock::time_point> dueAt(const QuietSpell& spell, std::chrono::milliseconds keep)
{
    // Never is answered before the sum, which would overflow.
    if (!spell.quiet || keep == std::chrono::milliseconds::max()) return std::nullopt;
    return spell.since + keep;
}

bool isDue(const QuietSpell& spell, std::chrono::milliseconds keep, QuietSpell::Clock::time_point now)
{
    const auto due = dueAt(spell, keep);
    return due && now >= *due;
}

std::optional<QuietSpell::Clock::time_point> earliest(std::optional<QuietSpell::Clock::time_point> a,
                                                      std::optional<QuietSpell::Clock::time_point> b)
{
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace media
