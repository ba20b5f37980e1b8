// The round's decisions on their own, from written-out tables: the verdict for every pair of hands, the
// computer's choice with each level's bias and the draws it takes, the mode for a total, and what a score
// sets off.

#include "round/Rules.h"
#include "screens/Levels.h"
#include "testing/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using game::Hand;
using game::Level;
using game::PlayMode;
using game::RoundOutcome;
using game::round::ScoreEvent;

TEST(RoundRules, JudgeGivesTheVerdictForEveryPairOfHands)
{
    struct Case {
        Hand player;
        Hand cpu;
        RoundOutcome verdict;
    };
    const Case table[] = {
        {Hand::Rock, Hand::Rock, RoundOutcome::Tie},          {Hand::Rock, Hand::Scissors, RoundOutcome::PlayerPoint},
        {Hand::Rock, Hand::Paper, RoundOutcome::CpuPoint},    {Hand::Scissors, Hand::Rock, RoundOutcome::CpuPoint},
        {Hand::Scissors, Hand::Scissors, RoundOutcome::Tie},  {Hand::Scissors, Hand::Paper, RoundOutcome::PlayerPoint},
        {Hand::Paper, Hand::Rock, RoundOutcome::PlayerPoint}, {Hand::Paper, Hand::Scissors, RoundOutcome::CpuPoint},
        {Hand::Paper, Hand::Paper, RoundOutcome::Tie},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << "player " << static_cast<int>(c.player) << " cpu "
                                        << static_cast<int>(c.cpu));
        EXPECT_EQ(game::round::judge(c.player, c.cpu), c.verdict);
    }
}

TEST(RoundRules, SlotsShowTheHandsInTheScreensOrder)
{
    // Slots 0..2 are the player's Rock, Scissors, Paper; 3..5 the computer's Paper, Rock, Scissors.
    struct Case {
        int slot;
        Hand hand;
    };
    const Case player[] = {{0, Hand::Rock}, {1, Hand::Scissors}, {2, Hand::Paper}};
    const Case cpu[] = {{3, Hand::Paper}, {4, Hand::Rock}, {5, Hand::Scissors}};
    for (const Case& c : player) {
        EXPECT_EQ(game::playerHandOfSlot(c.slot), c.hand) << c.slot;
        EXPECT_EQ(static_cast<int>(c.hand), c.slot) << c.slot;  // the player's slots go in the hands' order
    }
    for (const Case& c : cpu) {
        EXPECT_EQ(game::cpuHandOfSlot(c.slot), c.hand) << c.slot;
        EXPECT_EQ(game::cpuSlotOf(c.hand), c.slot) << c.slot;
    }
}

TEST(RoundRules, ComputerChoosesFairlyUpToTheThresholdAndBeatsThePickAboveIt)
{
    struct Case {
        Level level;
        Hand pick;
        std::vector<double> draws;  // the random numbers on offer, in order
        Hand chosen;
        int drawsTaken;
    };
    const Case table[] = {
        // Normal has no bias: one hand draw, 0 → Paper, 1 → Rock, 2 → Scissors.
        {Level::Normal, Hand::Rock, {0.10}, Hand::Paper, 1},
        {Level::Normal, Hand::Rock, {0.50}, Hand::Rock, 1},
        {Level::Normal, Hand::Paper, {0.90}, Hand::Scissors, 1},
        {Level::Normal, Hand::Scissors, {0.99}, Hand::Scissors, 1},
        // Strong: a percentage up to 70 plays fair with a second draw, above it beats the pick at once.
        {Level::Strong, Hand::Rock, {0.00, 0.10}, Hand::Paper, 2},
        {Level::Strong, Hand::Rock, {0.705, 0.50}, Hand::Rock, 2},
        {Level::Strong, Hand::Rock, {0.715, 0.50}, Hand::Paper, 1},
        {Level::Strong, Hand::Scissors, {0.999, 0.10}, Hand::Rock, 1},
        {Level::Strong, Hand::Paper, {0.80, 0.10}, Hand::Scissors, 1},
        // Strongest: the threshold is 50.
        {Level::Strongest, Hand::Paper, {0.505, 0.90}, Hand::Scissors, 2},
        {Level::Strongest, Hand::Paper, {0.515, 0.50}, Hand::Scissors, 1},
        {Level::Strongest, Hand::Rock, {0.515, 0.90}, Hand::Paper, 1},
        {Level::Strongest, Hand::Scissors, {0.20, 0.50}, Hand::Rock, 2},
    };
    constexpr double sentinel = 0.123;
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(c.level) << " first draw " << c.draws.front());
        platform::ScriptedRandom random;
        for (double r : c.draws) random.push(r);
        random.push(sentinel);
        EXPECT_EQ(game::round::cpuChoice(game::screens::levelRow(c.level).play.rules, c.pick, random), c.chosen);
        // What is left tells how many draws the choice took.
        const double next = random.next();
        const double expected =
            c.drawsTaken < static_cast<int>(c.draws.size()) ? c.draws[static_cast<size_t>(c.drawsTaken)] : sentinel;
        EXPECT_EQ(next, expected);
    }
}

TEST(RoundRules, ModeTurnsWithTheTotalOfBothScores)
{
    const PlayMode byTotal[] = {
        PlayMode::NormalMode,   PlayMode::LatePlayMode, PlayMode::TimingMode, PlayMode::NormalMode,
        PlayMode::LatePlayMode, PlayMode::TimingMode,   PlayMode::NormalMode, PlayMode::LatePlayMode,
        PlayMode::TimingMode,   PlayMode::NormalMode,
    };
    for (int total = 0; total < 10; ++total)
        EXPECT_EQ(game::round::modeForTotal(total), byTotal[total]) << "total " << total;
}

TEST(RoundRules, FourPointsReachAndFiveWin)
{
    const ScoreEvent byScore[] = {ScoreEvent::None,  ScoreEvent::None, ScoreEvent::None, ScoreEvent::None,
                                  ScoreEvent::Reach, ScoreEvent::Win,  ScoreEvent::None};
    for (int score = 0; score < 7; ++score)
        EXPECT_EQ(game::round::scoreEvent(score), byScore[score]) << "score " << score;
}

}  // namespace
