// A round runs from the start click through the chanted count-in, the mode chosen from the scores, the pick
// and the judge, each step at its own millisecond.

#include "RoundFixture.h"

namespace {

using RoundSequence = RoundFixture;

// The Strong match of the overview, in which the computer leads 1 to 0 and the player wins the round.
TEST_F(RoundSequence, OneLatePlayRoundFromStartToTheEndOfTheCheer)
{
    open(Level::Strong);
    playRound(RoundOutcome::CpuPoint);
    ASSERT_EQ(tenText(game::kCpuScore), "1");
    ASSERT_EQ(tenText(game::kPlayerScore), "0");
    takeCommands();

    // 1. The start click blanks both hands, starts a fresh call and hides the start button.
    click(board().go);
    EXPECT_TRUE(playerBlank());
    EXPECT_TRUE(cpuBlank());
    EXPECT_EQ(board().text2->text(), "0");
    EXPECT_EQ(board().gourei0->text(), "じゃん");
    EXPECT_TRUE(board().gourei0->isHidden());
    EXPECT_TRUE(board().go->isHidden());
    EXPECT_TRUE(isPending("goT"));

    // 2. The chant, then late-play for the total of 1, with the computer's hand shown at once.
    random.push(handValue(game::kCpuRock));
    clock.advance(500);
    EXPECT_FALSE(board().gourei0->isHidden());
    EXPECT_EQ(board().gourei0->text(), "じゃん");
    clock.advance(700);
    EXPECT_EQ(board().gourei0->text(), "け ん");
    clock.advance(700);
    EXPECT_TRUE(board().gourei0->isHidden());
    EXPECT_EQ(tenText(game::kModeLabel), "あとだしモード");
    EXPECT_FALSE(board().teisi->isHidden());
    EXPECT_EQ(cpuShows(), game::kCpuRock);
    EXPECT_TRUE(playerBlank());
    EXPECT_EQ(board().atodasiT->interval(), 180);
    EXPECT_TRUE(isPending("atodasiT"));

    // 3. The roulette shows Rock, Scissors, Paper; Stop on Paper, which beats Rock.
    clock.advance(180);
    EXPECT_EQ(playerShows(), game::kPlayerRock);
    clock.advance(180);
    EXPECT_EQ(playerShows(), game::kPlayerScissors);
    clock.advance(180);
    EXPECT_EQ(playerShows(), game::kPlayerPaper);
    press(board().teisi);
    EXPECT_FALSE(isPending("atodasiT"));
    EXPECT_TRUE(board().teisi->isHidden());
    EXPECT_EQ(tenText(game::kModeLabel), "");
    EXPECT_TRUE(isPending("hanT"));

    // 4. A second later the player's point, then the cheer, its picture and the start button.
    clock.advance(999);
    EXPECT_EQ(tenText(game::kPlayerScore), "0");
    EXPECT_TRUE(commands().empty());
    clock.advance(1);
    EXPECT_EQ(tenText(game::kPlayerScore), "1");
    EXPECT_EQ(commands(), std::vector<std::string>{play(sound::kCheer)});
    EXPECT_FALSE(board().katip->isHidden());
    EXPECT_FALSE(board().go->isHidden());
    EXPECT_FALSE(tenShown(game::kCpuReach));
    EXPECT_FALSE(tenShown(game::kPlayerReach));
    EXPECT_EQ(playerShows(), game::kPlayerPaper);
    EXPECT_EQ(cpuShows(), game::kCpuRock);

    // 5. The cheer ends 2000 ms later; the next round's total of 2 chooses the timing mode.
    takeCommands();
    clock.advance(1999);
    EXPECT_FALSE(board().katip->isHidden());
    clock.advance(1);
    EXPECT_TRUE(board().katip->isHidden());
    EXPECT_EQ(commands(), std::vector<std::string>{close(sound::kCheer)});
    click(board().go);
    clock.advance(kCountInMs);
    EXPECT_EQ(tenText(game::kModeLabel), "タイミングモード");
}

TEST_F(RoundSequence, CountInShowsEachCallAtItsMillisecond)
{
    open(Level::Normal);
    click(board().go);
    clock.advance(499);
    EXPECT_TRUE(board().gourei0->isHidden());
    clock.advance(1);
    EXPECT_FALSE(board().gourei0->isHidden());
    EXPECT_EQ(board().gourei0->text(), "じゃん");
    clock.advance(699);
    EXPECT_EQ(board().gourei0->text(), "じゃん");
    clock.advance(1);
    EXPECT_EQ(board().gourei0->text(), "け ん");
    clock.advance(699);
    EXPECT_FALSE(board().gourei0->isHidden());
    EXPECT_EQ(tenText(game::kModeLabel), "");
    clock.advance(1);
    EXPECT_TRUE(board().gourei0->isHidden());
    EXPECT_EQ(board().gourei0->text(), "じゃん");
    EXPECT_EQ(tenText(game::kModeLabel), "ノーマルモード");
    for (int i = 0; i < game::kPlayerSlots; ++i) EXPECT_TRUE(board().youso[static_cast<size_t>(i)]->isHidden());
    clock.advance(499);
    EXPECT_TRUE(board().youso[game::kPlayerRock]->isHidden());
    clock.advance(1);
    for (int i = 0; i < game::kPlayerSlots; ++i) EXPECT_FALSE(board().youso[static_cast<size_t>(i)]->isHidden());
    // The computer's slots and the blank are never shown.
    for (int i = game::kCpuFirstSlot; i < game::kSlotCount; ++i)
        EXPECT_TRUE(board().youso[static_cast<size_t>(i)]->isHidden());
    // Nothing of the round runs while it waits for the pick.
    EXPECT_EQ(pending(), (std::vector<std::string>{"Timer1", "roopT"}));
}

TEST_F(RoundSequence, PickShowsBothHandsAtOnceAndTheJudgeComesASecondLater)
{
    open(Level::Normal);
    click(board().go);
    clock.advance(kCountInMs + game::round::kGoureiT2Ms);
    random.push(handValue(game::kCpuScissors));
    click(board().youso[game::kPlayerScissors]);
    EXPECT_EQ(playerShows(), game::kPlayerScissors);
    EXPECT_EQ(cpuShows(), game::kCpuScissors);
    EXPECT_EQ(board().text1->text(), "1");
    for (int i = 0; i < game::kPlayerSlots; ++i) EXPECT_TRUE(board().youso[static_cast<size_t>(i)]->isHidden());
    EXPECT_EQ(tenText(game::kModeLabel), "");
    clock.advance(999);
    EXPECT_TRUE(board().go->isHidden());
    EXPECT_TRUE(board().gourei0->isHidden());
    EXPECT_EQ(playerShows(), game::kPlayerScissors);
    EXPECT_EQ(cpuShows(), game::kCpuScissors);
    clock.advance(1);
    // Scissors against Scissors: the replay begins with the tie call.
    EXPECT_TRUE(playerBlank());
    EXPECT_TRUE(cpuBlank());
    EXPECT_EQ(board().text2->text(), "1");
    EXPECT_FALSE(isPending("hanT"));
}

TEST_F(RoundSequence, TiesReplayWithTheTieCallInTheSameModeWithoutTheStartButton)
{
    open(Level::Normal);
    takeCommands();
    playRound(RoundOutcome::Tie);
    EXPECT_TRUE(playerBlank());
    EXPECT_TRUE(cpuBlank());
    EXPECT_EQ(board().text2->text(), "1");
    EXPECT_EQ(board().gourei0->text(), "あ い");
    EXPECT_TRUE(board().gourei0->isHidden());
    EXPECT_TRUE(board().go->isHidden());
    EXPECT_TRUE(commands().empty());

    for (int tie = 0; tie < 3; ++tie) {
        clock.advance(499);
        EXPECT_TRUE(board().gourei0->isHidden());
        clock.advance(1);
        EXPECT_FALSE(board().gourei0->isHidden());
        EXPECT_EQ(board().gourei0->text(), "あ い");
        clock.advance(700);
        EXPECT_EQ(board().gourei0->text(), "こ で");
        clock.advance(700);
        EXPECT_EQ(tenText(game::kModeLabel), "ノーマルモード");
        EXPECT_EQ(board().gourei0->text(), "あ い");
        EXPECT_TRUE(board().go->isHidden());
        clock.advance(game::round::kGoureiT2Ms);
        scriptNormalCpu(Level::Normal, cpuSlotFor(RoundOutcome::Tie, game::kPlayerPaper));
        click(board().youso[game::kPlayerPaper]);
        clock.advance(game::round::kHanMs);
        EXPECT_EQ(board().text2->text(), "1");
        EXPECT_EQ(cpuScore() + playerScore(), 0);
    }

    // A decided round puts the call back to a fresh round's.
    playRound(RoundOutcome::CpuPoint);
    EXPECT_EQ(board().text2->text(), "0");
    EXPECT_EQ(cpuScore(), 1);
    click(board().go);
    clock.advance(500);
    EXPECT_EQ(board().gourei0->text(), "じゃん");
    clock.advance(700);
    EXPECT_EQ(board().gourei0->text(), "け ん");
}

TEST_F(RoundSequence, TieInTheRoulettesReplaysTheirMode)
{
    open(Level::Normal);
    playRound(RoundOutcome::PlayerPoint);
    // Late-play: a tie draws a new computer hand at the replay.
    EXPECT_EQ(playRound(RoundOutcome::Tie), PlayMode::LatePlayMode);
    random.push(handValue(game::kCpuPaper));
    clock.advance(kCountInMs);
    EXPECT_EQ(tenText(game::kModeLabel), "あとだしモード");
    EXPECT_EQ(cpuShows(), game::kCpuPaper);
    EXPECT_TRUE(playerBlank());
    stopLateOn(game::kPlayerScissors);
    clock.advance(game::round::kHanMs);
    EXPECT_EQ(playerScore(), 2);
    // Timing: a tie puts Rock and Paper back into the displays.
    EXPECT_EQ(playRound(RoundOutcome::Tie), PlayMode::TimingMode);
    clock.advance(kCountInMs);
    EXPECT_EQ(tenText(game::kModeLabel), "タイミングモード");
    EXPECT_EQ(playerShows(), game::kPlayerRock);
    EXPECT_EQ(cpuShows(), game::kCpuPaper);
}

TEST_F(RoundSequence, CheerLastsTheLevelsIntervalWhileTheNextRoundMayStart)
{
    for (Level level : {Level::Normal, Level::Strong}) {
        SCOPED_TRACE(static_cast<int>(level));
        open(level);
        takeCommands();
        playRound(RoundOutcome::PlayerPoint);
        EXPECT_EQ(commands(), std::vector<std::string>{play(sound::kCheer)});
        EXPECT_FALSE(board().katip->isHidden());
        EXPECT_FALSE(board().go->isHidden());
        const int kati = rules().katiMs;
        EXPECT_EQ(kati, level == Level::Normal ? 2500 : 2000);
        // A new round starts under the cheer.
        click(board().go);
        clock.advance(kati - 1);
        EXPECT_FALSE(board().katip->isHidden());
        clock.advance(1);
        EXPECT_TRUE(board().katip->isHidden());
        EXPECT_EQ(commands().back(), close(sound::kCheer));
        EXPECT_FALSE(tenText(game::kModeLabel).isEmpty());  // the new round has reached its mode
        closeScreen();
    }
}

TEST_F(RoundSequence, ComputersPointLaughsAndBringsTheStartButtonBack)
{
    open(Level::Normal);
    takeCommands();
    playRound(RoundOutcome::CpuPoint);
    playRound(RoundOutcome::CpuPoint);
    // Two points, two laughs, each sent as a play of its own; the laugh is never closed.
    EXPECT_EQ(commands(), (std::vector<std::string>{play(sound::kLaugh), play(sound::kLaugh)}));
    EXPECT_TRUE(board().katip->isHidden());
    EXPECT_FALSE(board().go->isHidden());
    EXPECT_FALSE(isPending("katiT"));
}

TEST_F(RoundSequence, BothHandsStayInTheDisplaysUntilTheNextStartClick)
{
    open(Level::Normal);
    playRound(RoundOutcome::CpuPoint);
    const int player = playerShows();
    const int cpu = cpuShows();
    EXPECT_EQ(outcomeOf(player, cpu), RoundOutcome::CpuPoint);
    clock.advance(60000);
    EXPECT_EQ(playerShows(), player);
    EXPECT_EQ(cpuShows(), cpu);
    click(board().go);
    EXPECT_TRUE(playerBlank());
    EXPECT_TRUE(cpuBlank());
}

}  // namespace
