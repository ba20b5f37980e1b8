// The end of a match at 5 points: the result text, the music stopped and the result sound sent once, the
// blink of the winner's pair, the unlock of the next level, and on the Strongest screen the ending.

#include "RoundFixture.h"

namespace {

using MatchDecided = RoundFixture;

TEST_F(MatchDecided, ComputersWinWhileThePlayerIsAtReach)
{
    open(Level::Normal);
    reachScores(4, 4);
    clock.advance(3000);  // the last cheer ends
    takeCommands();
    playRound(RoundOutcome::CpuPoint);
    EXPECT_EQ(tenText(game::kCpuScore), "5");
    EXPECT_EQ(tenText(game::kCpuReach), "ＣＰＵの勝ち");
    // Each sound step of the match end is sent once, and no laugh for the fifth point.
    EXPECT_EQ(commands(), (std::vector<std::string>{close(sound::kNormalMusic), play(sound::kDefeat)}));
    EXPECT_TRUE(board().go->isHidden());
    EXPECT_FALSE(isPending("roopT"));
    EXPECT_FALSE(isPending("katiT"));
    EXPECT_TRUE(isPending("syouri"));
    EXPECT_FALSE(isPending("syouri2"));

    // The computer's result and score blink together; the player's reach stays steady.
    for (int half = 1; half <= 6; ++half) {
        clock.advance(499);
        EXPECT_EQ(tenShown(game::kCpuReach), half % 2 == 1);
        clock.advance(1);
        EXPECT_EQ(tenShown(game::kCpuReach), half % 2 == 0) << "half " << half;
        EXPECT_EQ(tenShown(game::kCpuScore), tenShown(game::kCpuReach));
        EXPECT_TRUE(tenShown(game::kPlayerReach));
        EXPECT_EQ(tenText(game::kPlayerReach), "リーチ");
    }
    EXPECT_FALSE(title().command(Level::Strong).isEnabled());
    EXPECT_FALSE(title().command(Level::Strongest).isEnabled());
    // No loop, no cheer, no further command while the result blinks.
    takeCommands();
    clock.advance(120000);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(board().go->isHidden());
}

TEST_F(MatchDecided, PlayersNormalWinBlinksAndUnlocksStrongAtOnce)
{
    open(Level::Normal);
    reachScores(4, 4);
    clock.advance(3000);  // the last cheer ends
    takeCommands();
    playRound(RoundOutcome::PlayerPoint);
    EXPECT_EQ(tenText(game::kPlayerReach), "私の勝ち");
    EXPECT_EQ(commands(), (std::vector<std::string>{close(sound::kNormalMusic), play(sound::kNormalVictory)}));
    EXPECT_TRUE(board().katip->isHidden());
    EXPECT_TRUE(board().go->isHidden());
    EXPECT_FALSE(isPending("katiT"));
    // Unlocked while the game screen is open and the title hidden.
    EXPECT_TRUE(title().window().isHidden());
    EXPECT_TRUE(title().command(Level::Strong).isEnabled());
    EXPECT_FALSE(title().command(Level::Strongest).isEnabled());
    clock.advance(500);
    EXPECT_FALSE(tenShown(game::kPlayerReach));
    EXPECT_FALSE(tenShown(game::kPlayerScore));
    EXPECT_TRUE(tenShown(game::kCpuReach));
    clock.advance(500);
    EXPECT_TRUE(tenShown(game::kPlayerReach));
    EXPECT_TRUE(tenShown(game::kPlayerScore));
    EXPECT_EQ(tenText(game::kCpuReach), "リーチ");

    closeScreen();
    EXPECT_TRUE(title().window().isVisible());
    EXPECT_TRUE(title().command(Level::Strong).isEnabled());
    EXPECT_FALSE(title().command(Level::Strongest).isEnabled());
}

TEST_F(MatchDecided, UnlocksLastTheRunAndLosingNeverLocks)
{
    // Open the levels by their own buttons, as a player would.
    auto openByButton = [this](Level level) {
        click(&title().command(level));
        ASSERT_NE(screen(), nullptr);
    };
    openByButton(Level::Normal);
    reachScores(0, 5);
    closeScreen();
    ASSERT_TRUE(title().command(Level::Strong).isEnabled());
    openByButton(Level::Strong);
    reachScores(4, 4);
    playRound(RoundOutcome::PlayerPoint);
    EXPECT_TRUE(title().command(Level::Strongest).isEnabled());
    closeScreen();
    openByButton(Level::Normal);
    reachScores(0, 5);
    closeScreen();
    openByButton(Level::Strongest);
    reachScores(5, 0);
    EXPECT_EQ(tenText(game::kCpuReach), "ＣＰＵの勝ち");
    closeScreen();
    openByButton(Level::Normal);
    reachScores(5, 0);
    closeScreen();
    EXPECT_TRUE(title().command(Level::Normal).isEnabled());
    EXPECT_TRUE(title().command(Level::Strong).isEnabled());
    EXPECT_TRUE(title().command(Level::Strongest).isEnabled());
}

TEST_F(MatchDecided, StrongestWinClearsTheBoardAndStartsTheEnding)
{
    game::screens::GameScreen& s = open(Level::Strongest);
    reachScores(4, 4);
    clock.advance(3000);  // the last cheer ends
    takeCommands();
    const std::uint32_t before = s.window().background();
    ASSERT_NE(before, 0u);
    playRound(RoundOutcome::PlayerPoint);
    EXPECT_EQ(commands(), (std::vector<std::string>{close(sound::kStrongestMusic), play(sound::kEndingMusic)}));
    for (std::size_t i = 0; i < board().ten.size(); ++i) EXPECT_TRUE(board().ten[i]->isHidden()) << i;
    EXPECT_TRUE(board().deme->isHidden());
    EXPECT_TRUE(board().deme2->isHidden());
    EXPECT_FALSE(board().watasi->isHidden());
    EXPECT_EQ(s.window().background(), 0u);
    EXPECT_TRUE(board().go->isHidden());
    EXPECT_FALSE(board().command1->isHidden());
    EXPECT_FALSE(board().command2->isHidden());
    EXPECT_TRUE(isPending("endingT"));
    EXPECT_FALSE(isPending("syouri2"));
    EXPECT_FALSE(isPending("roopT"));
    clock.advance(29);
    EXPECT_EQ(board().endme[0]->topTwips(), 9420);
    clock.advance(1);
    EXPECT_EQ(board().endme[0]->topTwips(), 9370);
    // Nothing blinks: the board stays gone.
    takeCommands();
    clock.advance(5000);
    for (std::size_t i = 0; i < board().ten.size(); ++i) EXPECT_TRUE(board().ten[i]->isHidden()) << i;
    EXPECT_TRUE(commands().empty());
}

TEST_F(MatchDecided, StrongestLossIsLikeAnyOtherLoss)
{
    game::screens::GameScreen& s = open(Level::Strongest);
    const std::uint32_t background = s.window().background();
    reachScores(4, 2);
    clock.advance(3000);  // the last cheer ends
    takeCommands();
    playRound(RoundOutcome::CpuPoint);
    EXPECT_EQ(commands(), (std::vector<std::string>{close(sound::kStrongestMusic), play(sound::kDefeat)}));
    EXPECT_TRUE(isPending("syouri"));
    EXPECT_FALSE(isPending("endingT"));
    EXPECT_TRUE(board().watasi->isHidden());
    EXPECT_EQ(s.window().background(), background);
    clock.advance(500);
    EXPECT_FALSE(tenShown(game::kCpuReach));
    EXPECT_FALSE(tenShown(game::kCpuScore));
    EXPECT_EQ(board().endme[0]->topTwips(), 9420);
}

TEST_F(MatchDecided, ReopeningAfterAMatchEndStartsAFreshMatch)
{
    for (Level level : {Level::Normal, Level::Strongest}) {
        SCOPED_TRACE(static_cast<int>(level));
        open(level);
        const std::uint32_t background = screen()->window().background();
        reachScores(4, 5);
        closeScreen();
        game::screens::GameScreen& s = open(level);
        EXPECT_EQ(tenText(game::kCpuScore), "0");
        EXPECT_EQ(tenText(game::kPlayerScore), "0");
        EXPECT_FALSE(tenShown(game::kCpuReach));
        EXPECT_FALSE(tenShown(game::kPlayerReach));
        EXPECT_EQ(tenText(game::kPlayerReach), "リーチ");
        EXPECT_TRUE(tenShown(game::kCpuScore));
        EXPECT_FALSE(board().go->isHidden());
        EXPECT_EQ(s.window().background(), background);
        EXPECT_FALSE(board().deme->isHidden());
        // And it plays: a fresh match ends again with its own sound sent once.
        takeCommands();
        reachScores(5, 0);
        EXPECT_EQ(count(play(sound::kDefeat)), 1);
        closeScreen();
    }
}

}  // namespace
