// A whole match: the play mode follows the total of the scores round by round, and the board shows reach
// at 4 points on either side or both.

#include "RoundFixture.h"

namespace {

using MatchModes = RoundFixture;

TEST_F(MatchModes, MatchEndingFiveToFourRotatesThroughTheModes)
{
    open(Level::Normal);
    const RoundOutcome C = RoundOutcome::CpuPoint;
    const RoundOutcome P = RoundOutcome::PlayerPoint;
    const std::vector<RoundOutcome> outcomes{C, P, C, P, C, P, C, P, P};
    const PlayMode N = PlayMode::NormalMode;
    const PlayMode L = PlayMode::LatePlayMode;
    const PlayMode T = PlayMode::TimingMode;
    const std::vector<PlayMode> expected{N, L, T, N, L, T, N, L, T};
    std::vector<PlayMode> played;
    std::vector<QString> names;
    for (RoundOutcome outcome : outcomes) {
        // Read the mode label at the mode choice itself.
        const int total = cpuScore() + playerScore();
        click(board().go);
        clock.advance(kCountInMs);
        names.push_back(tenText(game::kModeLabel));
        played.push_back(game::round::modeForTotal(total));
        // Finish the round from here as the helper would have.
        switch (played.back()) {
        case PlayMode::NormalMode:
            clock.advance(game::round::kGoureiT2Ms);
            scriptNormalCpu(Level::Normal, game::kCpuPaper);
            click(board().youso[static_cast<size_t>(playerSlotFor(outcome, game::kCpuPaper))]);
            break;
        case PlayMode::LatePlayMode: stopLateOn(playerSlotFor(outcome, cpuShows())); break;
        case PlayMode::TimingMode: stopTimingFor(outcome); break;
        }
        clock.advance(game::round::kHanMs);
    }
    EXPECT_EQ(played, expected);
    const QString n = QStringLiteral("ノーマルモード"), l = QStringLiteral("あとだしモード"),
                  t = QStringLiteral("タイミングモード");
    EXPECT_EQ(names, (std::vector<QString>{n, l, t, n, l, t, n, l, t}));
    EXPECT_EQ(tenText(game::kCpuScore), "4");
    EXPECT_EQ(tenText(game::kPlayerScore), "5");
    EXPECT_EQ(tenText(game::kPlayerReach), "私の勝ち");
}

TEST_F(MatchModes, ScoresUpToThreeShowOnlyTheNumbers)
{
    open(Level::Normal);
    for (int round = 0; round < 6; ++round) {
        playRound(round % 2 ? RoundOutcome::PlayerPoint : RoundOutcome::CpuPoint);
        EXPECT_FALSE(tenShown(game::kCpuReach));
        EXPECT_FALSE(tenShown(game::kPlayerReach));
        EXPECT_EQ(tenText(game::kCpuReach), "リーチ");
        EXPECT_EQ(tenText(game::kPlayerReach), "リーチ");
    }
    EXPECT_EQ(tenText(game::kCpuScore), "3");
    EXPECT_EQ(tenText(game::kPlayerScore), "3");
}

TEST_F(MatchModes, ReachShowsOnEachSideAndOnBothAtOnce)
{
    open(Level::Strong);
    reachScores(4, 0);
    EXPECT_TRUE(tenShown(game::kCpuReach));
    EXPECT_EQ(tenText(game::kCpuReach), "リーチ");
    EXPECT_FALSE(tenShown(game::kPlayerReach));
    reachScores(4, 3);
    EXPECT_FALSE(tenShown(game::kPlayerReach));
    clock.advance(3000);  // the last cheer ends
    takeCommands();
    playRound(RoundOutcome::PlayerPoint);
    EXPECT_TRUE(tenShown(game::kCpuReach));
    EXPECT_TRUE(tenShown(game::kPlayerReach));
    // Reach is no match end: the cheer and the start button as for any point.
    EXPECT_EQ(commands(), std::vector<std::string>{play(sound::kCheer)});
    EXPECT_FALSE(board().go->isHidden());
    // The mode label's changes in the next round leave both reach labels as they are.
    click(board().go);
    clock.advance(kCountInMs);
    EXPECT_FALSE(tenText(game::kModeLabel).isEmpty());
    EXPECT_TRUE(tenShown(game::kCpuReach));
    EXPECT_TRUE(tenShown(game::kPlayerReach));
    EXPECT_EQ(tenText(game::kCpuReach), "リーチ");
    EXPECT_EQ(tenText(game::kPlayerReach), "リーチ");
}

TEST_F(MatchModes, PlayerReachAloneLeavesTheComputersLabelHidden)
{
    open(Level::Normal);
    reachScores(2, 4);
    EXPECT_TRUE(tenShown(game::kPlayerReach));
    EXPECT_FALSE(tenShown(game::kCpuReach));
    EXPECT_FALSE(board().syouri2->enabled());
}

}  // namespace
