// The rule for what silence lets go (the soundfont once MIDI has ended, the open output once nothing
// plays): a spell of quiet begins at the first look that finds it quiet, any look that does not ends it,
// and what it holds goes once it has lasted its keep. Tried on a clock of our own: looks at given times.

#include "media/engine/QuietSpell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace media {
namespace {

using std::chrono::milliseconds;
using Time = QuietSpell::Clock::time_point;

constexpr milliseconds kKeep{3000};
constexpr milliseconds kNever = milliseconds::max();
const Time kStart{std::chrono::hours(1)};

Time at(int ms) { return kStart + milliseconds(ms); }

struct Look {
    bool quiet;
    int atMs;
};

struct SpellCase {
    const char* name;
    std::vector<Look> looks;
    milliseconds keep;
    std::optional<int> dueMs;  // when the spell ends after the last look; none: nothing is due
};

class QuietSpellRule : public ::testing::TestWithParam<SpellCase> {};

TEST_P(QuietSpellRule, IsDueAtTheEndOfTheSpellAndNotBefore)
{
    const SpellCase& c = GetParam();
    QuietSpell spell;
    for (const Look& l : c.looks) spell = look(spell, l.quiet, at(l.atMs));
    const int last = c.looks.back().atMs;
    if (!c.dueMs) {
        EXPECT_EQ(dueAt(spell, c.keep), std::nullopt);
        EXPECT_FALSE(isDue(spell, c.keep, at(last + 1'000'000)));
        return;
    }
    EXPECT_EQ(dueAt(spell, c.keep), at(*c.dueMs));
    EXPECT_FALSE(isDue(spell, c.keep, at(*c.dueMs) - std::chrono::nanoseconds(1)));
    EXPECT_TRUE(isDue(spell, c.keep, at(*c.dueMs)));
    EXPECT_TRUE(isDue(spell, c.keep, at(*c.dueMs + 1)));
}

INSTANTIATE_TEST_SUITE_P(
    Looks, QuietSpellRule,
    ::testing::Values(
        SpellCase{"NeverQuiet", {{false, 0}, {false, 5000}}, kKeep, std::nullopt},
        SpellCase{"QuietFromTheFirstLook", {{true, 0}}, kKeep, 3000},
        SpellCase{"LaterQuietLooksKeepTheStart", {{true, 0}, {true, 1000}, {true, 2999}}, kKeep, 3000},
        SpellCase{"QuietAfterPlayStartsAtThatLook", {{false, 0}, {true, 1000}}, kKeep, 4000},
        SpellCase{"ABusyLookStartsTheSpellAgain", {{true, 0}, {true, 2000}, {false, 2500}, {true, 2600}}, kKeep, 5600},
        SpellCase{"EndsWithABusyLook", {{true, 0}, {false, 2000}}, kKeep, std::nullopt},
        SpellCase{"KeptForEver", {{true, 0}, {true, 100000}}, kNever, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// What the worker does once the spell is due: it lets go and marks the spell over, so that the next
// quiet look begins a new one instead of letting go at once again.
TEST(QuietSpellRule, AfterLettingGoTheNextQuietLookBeginsAnew)
{
    QuietSpell spell = look(QuietSpell{}, true, at(0));
    spell = look(spell, true, at(3000));
    ASSERT_TRUE(isDue(spell, kKeep, at(3000)));
    spell.quiet = false;
    spell = look(spell, true, at(3100));
    EXPECT_FALSE(isDue(spell, kKeep, at(3100)));
    EXPECT_EQ(dueAt(spell, kKeep), at(6100));
}

// The worker sleeps until the soonest of what is due: none counts as never, whichever side it is on.
TEST(QuietSpellRule, TheEarliestOfTwoDueTimesIgnoresTheOneThatIsNone)
{
    EXPECT_EQ(earliest(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(earliest(at(5), std::nullopt), at(5));
    EXPECT_EQ(earliest(std::nullopt, at(5)), at(5));
    EXPECT_EQ(earliest(at(5), at(3)), at(3));
    EXPECT_EQ(earliest(at(3), at(5)), at(3));
}

}  // namespace
}  // namespace media
