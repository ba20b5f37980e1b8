// The Strongest screen's credit roll: one line at a time rises 50 twips a tick from the bottom edge past the
// top, is put back, and the next follows, in order and without end.

#include "RoundFixture.h"

#include "round/EndingRoll.h"
#include "screens/GameScreen.h"

#include <limits>

namespace {

class CreditRoll : public RoundFixture {
protected:
    static constexpr int kBottom = 9420;

    // Five points to none end the match with endingT pending but not yet ticked, so a test starts
    // with count 0 and every line where it waits.
    void winStrongest()
    {
        open(Level::Strongest);
        reachScores(0, 5);
        ASSERT_TRUE(isPending("endingT"));
    }

    static int startTop(int line, bool firstPass) { return line == 8 && firstPass ? 9450 : kBottom; }
    game::round::EndingRoll& roll() { return *screen()->endingRoll(); }
    void tick() { clock.advance(game::round::kEndingMs); }

    // The lines that are not where they wait, given how many have finished their first pass.
    static std::vector<int> linesAway(const game::round::Board& b, int finished)
    {
        std::vector<int> away;
        for (int i = 0; i < game::kEndmeCount; ++i)
            if (b.endme[static_cast<size_t>(i)]->topTwips() != startTop(i, i >= finished)) away.push_back(i);
        return away;
    }
    std::vector<int> linesAway(int finished) { return linesAway(board(), finished); }
};

// The design's line is 555 twips high; a screen of its own gets exactly that height, whatever the font.
TEST_F(CreditRoll, DesignHeightLinesTake201TicksAndTheNinth202OnItsFirstPassOnly)
{
    game::round::RouletteCounters counters;
    game::screens::GameScreen s(game::screens::gameDesign(Level::Strongest), clock, random, counters, {});
    game::round::Board& b = s.board();
    for (platform::Label* line : b.endme) {
        const platform::TwipsRect box{line->leftTwips(), line->topTwips(), line->widthTwips(), 555};
        line->setSizing(platform::Label::Sizing::Box);
        line->setGeometryTwips(box);
    }
    game::round::EndingRoll& r = *s.endingRoll();
    b.endingT->setEnabled(true);
    // This first tick is taken outside the loop, which is why `ticks` starts at 1.
    clock.advance(game::round::kEndingMs);
    EXPECT_EQ(b.endme[0]->topTwips(), 9370);

    std::vector<int> ticksPerLine;
    std::vector<int> order{0};
    int ticks = 1;
    std::int32_t count = 0;
    while (ticksPerLine.size() < 2 * game::kEndmeCount + 1) {
        if (count == 0 && ticks == 200) {
            EXPECT_EQ(b.endme[0]->topTwips(), -580);
        }
        clock.advance(game::round::kEndingMs);
        ++ticks;
        // Never more than one line away from where it waits.
        ASSERT_LE(linesAway(b, std::min<int>(static_cast<int>(count), game::kEndmeCount)).size(), 1u);
        if (r.endingCount() != count) {
            ASSERT_EQ(r.endingCount(), count + 1);
            count = r.endingCount();
            ticksPerLine.push_back(ticks);
            order.push_back(static_cast<int>(count % 11));
            ticks = 0;
        }
    }
    std::vector<int> expected;
    for (int pass = 0; pass < 2; ++pass)
        for (int line = 0; line < game::kEndmeCount; ++line) expected.push_back(line == 8 && pass == 0 ? 202 : 201);
    expected.push_back(201);
    EXPECT_EQ(ticksPerLine, expected);
    // endme(0) comes again after endme(10); the count goes on past 11.
    EXPECT_EQ(order[11], 0);
    EXPECT_EQ(order[12], 1);
    EXPECT_EQ(r.endingCount(), 23);
    EXPECT_EQ(order.back(), 1);
    // The clock belongs to the fixture and outlives this local screen, so its timers are stopped
    // before it goes.
    s.stopAllTimers();
}

// Pins the boundary: a top equal to minus the height no longer moves, so tick 201 puts the line
// back instead of lifting it to -630.
TEST_F(CreditRoll, LineWhoseTopIsExactlyItsHeightAboveTheAreaIsGone)
{
    game::round::RouletteCounters counters;
    game::screens::GameScreen s(game::screens::gameDesign(Level::Strongest), clock, random, counters, {});
    game::round::Board& b = s.board();
    // A 580-twip line from 9420 reaches a top of exactly -580 after 200 moves.
    platform::Label& line = *b.endme[0];
    const platform::TwipsRect box{line.leftTwips(), line.topTwips(), line.widthTwips(), 580};
    line.setSizing(platform::Label::Sizing::Box);
    line.setGeometryTwips(box);
    b.endingT->setEnabled(true);
    clock.advance(200 * game::round::kEndingMs);
    EXPECT_EQ(line.topTwips(), -580);
    EXPECT_EQ(s.endingRoll()->endingCount(), 0);
    clock.advance(game::round::kEndingMs);
    EXPECT_EQ(line.topTwips(), kBottom);
    EXPECT_EQ(s.endingRoll()->endingCount(), 1);
    s.stopAllTimers();
}

TEST_F(CreditRoll, FirstLineRisesFromTheBottomEdgeAndIsPutBackOnceWhollyGone)
{
    winStrongest();
    EXPECT_EQ(roll().endingCount(), 0);
    // One millisecond short of the first tick nothing has moved; the next millisecond brings the
    // first 50 twips.
    clock.advance(29);
    EXPECT_EQ(board().endme[0]->topTwips(), kBottom);
    clock.advance(1);
    EXPECT_EQ(board().endme[0]->topTwips(), 9370);
    // With the font in use the line is h twips high; it moves while any of it is below the top edge.
    const int h = board().endme[0]->heightTwips();
    int t = 1;
    while (board().endme[0]->topTwips() > -h) {
        ASSERT_EQ(linesAway(0), std::vector<int>{0}) << "tick " << t;
        tick();
        ++t;
        ASSERT_EQ(board().endme[0]->topTwips(), kBottom - 50 * t);
    }
    // Wholly gone (its top at or above -h, but less than 50 twips above): the next tick puts it back.
    EXPECT_GT(board().endme[0]->topTwips(), -h - 50);
    EXPECT_EQ(roll().endingCount(), 0);
    tick();
    EXPECT_EQ(board().endme[0]->topTwips(), kBottom);
    EXPECT_EQ(roll().endingCount(), 1);
    // Putting a line back takes a tick of its own: the next line stays waiting until the tick
    // after.
    EXPECT_TRUE(linesAway(1).empty());
    tick();
    EXPECT_EQ(board().endme[1]->topTwips(), 9370);
    EXPECT_EQ(linesAway(1), std::vector<int>{1});
}

TEST_F(CreditRoll, LinesFollowInOrderOneAtATimeWithoutEnd)
{
    winStrongest();
    std::vector<int> order{0};
    std::int32_t count = 0;
    while (order.size() < 2 * game::kEndmeCount + 2) {
        tick();
        ASSERT_LE(linesAway(std::min<int>(static_cast<int>(count), game::kEndmeCount)).size(), 1u);
        if (roll().endingCount() != count) {
            ASSERT_EQ(roll().endingCount(), count + 1);
            count = roll().endingCount();
            order.push_back(static_cast<int>(count % 11));
        }
    }
    std::vector<int> expected;
    for (int n = 0; n < 2 * game::kEndmeCount + 2; ++n) expected.push_back(n % 11);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(roll().endingCount(), 23);
}

TEST_F(CreditRoll, EveryLineStartsAtTheSameLeftEdge)
{
    winStrongest();
    int narrowest = std::numeric_limits<int>::max();
    int widest = 0;
    for (platform::Label* line : board().endme) {
        EXPECT_EQ(line->leftTwips(), 450);
        narrowest = std::min(narrowest, line->widthTwips());
        widest = std::max(widest, line->widthTwips());
    }
    // The widths must differ for the equal left edges to mean anything; lines of one width would
    // share an edge even if they were centred.
    EXPECT_LT(narrowest, widest);
    for (int t = 0; t < 600; ++t) tick();
    for (platform::Label* line : board().endme) EXPECT_EQ(line->leftTwips(), 450);
}

TEST_F(CreditRoll, ClosingDuringTheRollAndWinningAgainStartsFromTheFirstLine)
{
    winStrongest();
    // At about 201 ticks a line, 500 ticks finish two lines and leave the third partly risen, so
    // the screen closes in the middle of a move.
    for (int t = 0; t < 500; ++t) tick();
    ASSERT_EQ(roll().endingCount(), 2);
    takeCommands();
    closeScreen();
    EXPECT_EQ(commands(), (std::vector<std::string>{close(sound::kStrongestMusic), close(sound::kEndingMusic)}));
    EXPECT_EQ(pending(), std::vector<std::string>{"Timer1"});
    // Drops the two close commands, so the check after ten seconds sees only what a timer left
    // running would have sent.
    takeCommands();
    clock.advance(10000);
    EXPECT_TRUE(commands().empty());

    winStrongest();
    EXPECT_EQ(roll().endingCount(), 0);
    EXPECT_EQ(board().endme[8]->topTwips(), 9450);
    tick();
    EXPECT_EQ(board().endme[0]->topTwips(), 9370);
    EXPECT_EQ(linesAway(0), std::vector<int>{0});
}

TEST_F(CreditRoll, CountPastItsLargestValueGoesOnWithTheFirstLine)
{
    game::round::RouletteCounters counters;
    game::screens::GameScreen s(game::screens::gameDesign(Level::Strongest), clock, random, counters, {});
    game::round::EndingRoll& r = *s.endingRoll();
    constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
    r.setEndingCount(top - 5);
    ASSERT_EQ(r.endingCount() % 11, 7);
    s.board().endingT->setEnabled(true);
    std::vector<int> lines;
    // The line is noted before each tick and only when it changes. At about 201 ticks a line, 1100
    // ticks finish five lines and leave the sixth under way.
    for (int n = 0; n < 1100; ++n) {
        const int line = static_cast<int>(r.endingCount() % 11);
        if (lines.empty() || lines.back() != line) lines.push_back(line);
        clock.advance(game::round::kEndingMs);
    }
    EXPECT_EQ(lines, (std::vector<int>{7, 8, 9, 10, 0, 1}));
    // The count has to come back into 0 to 10 without a line being skipped or repeated. A negative
    // count would also give a negative remainder, which is no line's index.
    EXPECT_GE(r.endingCount(), 0);
    EXPECT_LT(r.endingCount(), 11);
    s.stopAllTimers();
}

}  // namespace
