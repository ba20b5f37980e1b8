// The computer's hand in the normal mode, biased on the higher levels at each level's threshold, and the
// judge's verdict for every pair of hands, including a player display that shows no hand.

#include "RoundFixture.h"

#include <optional>
#include <string>

namespace {

using RoundJudge = RoundFixture;

struct BiasCase {
    Level level;
    double percent;  // the percentage draw's random number
    bool fair;       // whether a fair hand draw follows
};

TEST_F(RoundJudge, BiasThresholdsGiveAFairDrawUpToAndIncludingTheThreshold)
{
    const BiasCase cases[] = {
        {Level::Strong, 0.0, true},       {Level::Strong, 0.705, true},     {Level::Strong, 0.715, false},
        {Level::Strong, 0.999, false},    {Level::Strongest, 0.0, true},    {Level::Strongest, 0.505, true},
        {Level::Strongest, 0.515, false}, {Level::Strongest, 0.705, false},
    };
    for (const BiasCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(c.level) << " r " << c.percent);
        open(c.level);
        for (int pick = 0; pick < game::kPlayerSlots; ++pick) {
            // The fair draw is aimed at the slot the player's hand beats, so a cheat cannot look like it.
            const int fairSlot = cpuSlotFor(RoundOutcome::PlayerPoint, pick);
            click(board().go);
            clock.advance(kCountInMs + game::round::kGoureiT2Ms);
            constexpr double sentinel = 0.123;
            random.push(c.percent);
            random.push(handValue(fairSlot));
            random.push(sentinel);
            click(board().youso[static_cast<size_t>(pick)]);
            EXPECT_EQ(cpuShows(), c.fair ? fairSlot : cpuSlotFor(RoundOutcome::CpuPoint, pick));
            // A fair choice takes two numbers, a cheat only the percentage.
            if (c.fair) {
                EXPECT_EQ(random.next(), sentinel);
            } else {
                EXPECT_EQ(random.next(), handValue(fairSlot));
                random.next();
            }
            clock.advance(game::round::kHanMs);
            EXPECT_EQ(playerScore(), c.fair ? 1 : 0);
            EXPECT_EQ(cpuScore(), c.fair ? 0 : 1);
            closeScreen();
            open(c.level);
        }
        closeScreen();
    }
}

TEST_F(RoundJudge, NormalLevelMakesOneFairDrawWhateverThePick)
{
    open(Level::Normal);
    const double draws[] = {0.1, 0.5, 0.9, 0.9, 0.1, 0.5, 0.5, 0.9, 0.1};
    int n = 0;
    for (int pick = 0; pick < game::kPlayerSlots; ++pick) {
        for (int k = 0; k < 3; ++k, ++n) {
            click(board().go);
            clock.advance(kCountInMs + game::round::kGoureiT2Ms);
            // One number per round: a percentage draw first would take it and use the next for the hand.
            random.push(draws[n]);
            random.push(0.999);
            click(board().youso[static_cast<size_t>(pick)]);
            EXPECT_EQ(cpuShows(), game::kCpuFirstSlot + static_cast<int>(draws[n] * 3)) << "round " << n;
            EXPECT_EQ(random.next(), 0.999);
            closeScreen();
            open(Level::Normal);
        }
    }
}

TEST_F(RoundJudge, LatePlayDrawsFairlyOnTheStrongestLevel)
{
    open(Level::Strongest);
    playRound(RoundOutcome::PlayerPoint);
    click(board().go);
    // A percentage draw of 99 would mean a cheat in the normal mode; here the number is the hand draw.
    random.push(0.99);
    random.push(0.0);
    clock.advance(kCountInMs);
    EXPECT_EQ(tenText(game::kModeLabel), "あとだしモード");
    EXPECT_EQ(cpuShows(), game::kCpuScissors);
}

TEST_F(RoundJudge, EveryPairOfHandsHasItsVerdict)
{
    for (int pick = 0; pick < game::kPlayerSlots; ++pick) {
        for (int cpu = game::kCpuFirstSlot; cpu < game::kBlankSlot; ++cpu) {
            SCOPED_TRACE(testing::Message() << "player " << pick << " cpu " << cpu);
            open(Level::Normal);
            takeCommands();
            click(board().go);
            clock.advance(kCountInMs + game::round::kGoureiT2Ms);
            scriptNormalCpu(Level::Normal, cpu);
            click(board().youso[static_cast<size_t>(pick)]);
            clock.advance(game::round::kHanMs);
            const RoundOutcome expected = outcomeOf(pick, cpu);
            // Rock ties Rock, beats Scissors and loses to Paper; the others follow round the cycle.
            const int tying[] = {game::kCpuRock, game::kCpuScissors, game::kCpuPaper};
            const int beaten[] = {game::kCpuScissors, game::kCpuPaper, game::kCpuRock};
            EXPECT_EQ(expected == RoundOutcome::Tie, cpu == tying[pick]);
            EXPECT_EQ(expected == RoundOutcome::PlayerPoint, cpu == beaten[pick]);
            EXPECT_EQ(playerScore(), expected == RoundOutcome::PlayerPoint ? 1 : 0);
            EXPECT_EQ(cpuScore(), expected == RoundOutcome::CpuPoint ? 1 : 0);
            EXPECT_EQ(board().text2->text(), expected == RoundOutcome::Tie ? "1" : "0");
            EXPECT_EQ(board().go->isHidden(), expected == RoundOutcome::Tie);
            EXPECT_EQ(isPending("goT"), expected == RoundOutcome::Tie);
            switch (expected) {
            case RoundOutcome::Tie: EXPECT_TRUE(commands().empty()); break;
            case RoundOutcome::PlayerPoint: EXPECT_EQ(commands(), std::vector<std::string>{play(sound::kCheer)}); break;
            default: EXPECT_EQ(commands(), std::vector<std::string>{play(sound::kLaugh)}); break;
            }
            closeScreen();
        }
    }
}

// Displays the judge finds no pair of hands in: a blank slot on either side, or the player's display as
// the screen opened it, with a blank picture of its own.
struct UndecidedCase {
    const char* name;
    Level level;
    std::optional<int> player;  // none: the display as the screen opened it
    int cpu;
};

class UndecidedJudge : public RoundFixture, public ::testing::WithParamInterface<UndecidedCase> {};

TEST_P(UndecidedJudge, DecidesNothingAndLeavesTheDisplays)
{
    const UndecidedCase c = GetParam();
    open(c.level);
    if (c.player) board().deme->setPicture(board().youso.at(static_cast<size_t>(*c.player))->picture());
    board().deme2->setPicture(board().youso.at(static_cast<size_t>(c.cpu))->picture());
    const auto before = pending();
    takeCommands();
    board().hanT->setEnabled(true);
    clock.advance(game::round::kHanMs);
    EXPECT_EQ(tenText(game::kCpuScore), "0");
    EXPECT_EQ(tenText(game::kPlayerScore), "0");
    EXPECT_EQ(board().text2->text(), "0");
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(pending(), before);
    EXPECT_TRUE(board().go->isVisible());
    EXPECT_EQ(playerShows(), c.player.value_or(-1));
    EXPECT_EQ(cpuShows(), c.cpu);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, UndecidedJudge,
    ::testing::Values(UndecidedCase{"BlankPlayerSlot", Level::Normal, game::kBlankSlot, game::kCpuRock},
                      UndecidedCase{"PlayerDisplayAsOpened", Level::Strong, std::nullopt, game::kCpuPaper},
                      UndecidedCase{"BlankComputerSlot", Level::Normal, game::kPlayerScissors, game::kBlankSlot}),
    [](const ::testing::TestParamInfo<UndecidedCase>& info) { return std::string(info.param.name); });

}  // namespace
