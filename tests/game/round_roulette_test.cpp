// The late-play and timing roulettes: their hands in order at each level's pace, their counters carried
// on across rounds, modes and visits, and the Stop presses that take any mouse button and no key.

#include "RoundFixture.h"

#include "screens/GameScreen.h"

#include <limits>

namespace {

using RouletteModes = RoundFixture;

struct Pace {
    Level level;
    int late;
    int timingPlayer;
    int timingCpu;
};
constexpr Pace kPaces[] = {
    {Level::Normal, 250, 600, 900}, {Level::Strong, 180, 450, 750}, {Level::Strongest, 130, 250, 550}};

TEST_F(RouletteModes, LatePlayShowsTheComputersHandAtOnceAndThePlayersAfterOneStep)
{
    for (const Pace& pace : kPaces) {
        SCOPED_TRACE(static_cast<int>(pace.level));
        open(pace.level);
        playRound(RoundOutcome::PlayerPoint);
        click(board().go);
        random.push(handValue(game::kCpuScissors));
        clock.advance(kCountInMs);
        EXPECT_EQ(tenText(game::kModeLabel), "あとだしモード");
        EXPECT_EQ(cpuShows(), game::kCpuScissors);
        EXPECT_TRUE(playerBlank());
        EXPECT_EQ(board().atodasiT->interval(), pace.late);
        const std::int32_t start = rouletteCounters(pace.level).atodasiCount;
        clock.advance(pace.late - 1);
        EXPECT_TRUE(playerBlank());
        clock.advance(1);
        EXPECT_EQ(playerShows(), start % 3);
        // Rock, Scissors, Paper, Rock...: one step per interval, the counter one up per step.
        for (int step = 1; step <= 7; ++step) {
            clock.advance(pace.late - 1);
            EXPECT_EQ(playerShows(), (start + step - 1) % 3);
            clock.advance(1);
            EXPECT_EQ(playerShows(), (start + step) % 3);
            EXPECT_EQ(rouletteCounters(pace.level).atodasiCount, start + step + 1);
        }
        EXPECT_EQ(cpuShows(), game::kCpuScissors);
        EXPECT_EQ(tenText(game::kModeLabel), "あとだしモード");
        press(board().teisi);
        EXPECT_EQ(tenText(game::kModeLabel), "");
        clock.advance(game::round::kHanMs - 1);
        EXPECT_EQ(playerShows(), (start + 7) % 3);
        closeScreen();
    }
}

TEST_F(RouletteModes, TimingModeStepsBothHandsAtTheirOwnPaces)
{
    for (const Pace& pace : kPaces) {
        SCOPED_TRACE(static_cast<int>(pace.level));
        open(pace.level);
        reachScores(1, 1);
        const game::round::RouletteCounters before = rouletteCounters(pace.level);
        click(board().go);
        clock.advance(kCountInMs);
        EXPECT_EQ(tenText(game::kModeLabel), "タイミングモード");
        EXPECT_FALSE(board().teisi2->isHidden());
        EXPECT_EQ(playerShows(), game::kPlayerRock);
        EXPECT_EQ(cpuShows(), game::kCpuPaper);
        EXPECT_EQ(board().atodasiT->interval(), pace.timingPlayer);
        // Step in 10 ms slices and watch each display change exactly at its timer's multiples.
        int player = game::kPlayerRock;
        int cpu = game::kCpuPaper;
        std::int32_t playerTicks = 0;
        std::int32_t cpuTicks = 0;
        for (int t = 10; t <= 3 * pace.timingCpu; t += 10) {
            clock.advance(10);
            if (t % pace.timingPlayer == 0) player = (before.atodasiCount + playerTicks++) % 3;
            if (t % pace.timingCpu == 0) cpu = game::kCpuFirstSlot + (before.taiCount + cpuTicks++) % 3;
            ASSERT_EQ(playerShows(), player) << "at " << t;
            ASSERT_EQ(cpuShows(), cpu) << "at " << t;
        }
        EXPECT_EQ(rouletteCounters(pace.level).atodasiCount, before.atodasiCount + playerTicks);
        EXPECT_EQ(rouletteCounters(pace.level).taiCount, before.taiCount + cpuTicks);
        press(board().teisi2);
        EXPECT_EQ(board().atodasiT->interval(), pace.late);
        EXPECT_FALSE(isPending("atodasiT"));
        EXPECT_FALSE(isPending("taiT"));
        EXPECT_TRUE(isPending("hanT"));
        EXPECT_TRUE(board().teisi2->isHidden());
        EXPECT_EQ(tenText(game::kModeLabel), "");
        closeScreen();
    }
}

TEST_F(RouletteModes, TimingPressBeforeAnyStepJudgesRockAgainstPaper)
{
    open(Level::Strongest);
    reachScores(1, 1);
    click(board().go);
    clock.advance(kCountInMs);
    clock.advance(249);
    press(board().teisi2);
    clock.advance(game::round::kHanMs);
    EXPECT_EQ(cpuScore(), 2);
    EXPECT_EQ(playerScore(), 1);
    EXPECT_EQ(commands().back(), play(sound::kLaugh));
}

TEST_F(RouletteModes, PlayerRouletteIsBackAtTheLatePlayPaceAfterATimingRound)
{
    open(Level::Normal);
    reachScores(1, 1);
    EXPECT_EQ(playRound(RoundOutcome::PlayerPoint), PlayMode::TimingMode);
    EXPECT_EQ(playRound(RoundOutcome::PlayerPoint), PlayMode::NormalMode);
    click(board().go);
    clock.advance(kCountInMs);
    ASSERT_EQ(tenText(game::kModeLabel), "あとだしモード");
    clock.advance(249);
    EXPECT_TRUE(playerBlank());
    clock.advance(1);
    EXPECT_FALSE(playerBlank());
}

TEST_F(RouletteModes, RoulettesCarryOnAcrossRoundsModesAndVisits)
{
    open(Level::Strong);
    playRound(RoundOutcome::CpuPoint);
    // Late-play: stop on Scissors.
    click(board().go);
    random.push(handValue(game::kCpuPaper));
    clock.advance(kCountInMs);
    stopLateOn(game::kPlayerScissors);
    clock.advance(game::round::kHanMs);
    ASSERT_EQ(playerScore(), 1);  // Scissors beat the computer's Paper
    // Timing: Rock until the first step, which shows Paper, the hand after Scissors.
    click(board().go);
    clock.advance(kCountInMs);
    ASSERT_EQ(tenText(game::kModeLabel), "タイミングモード");
    EXPECT_EQ(playerShows(), game::kPlayerRock);
    clock.advance(449);
    EXPECT_EQ(playerShows(), game::kPlayerRock);
    clock.advance(1);
    EXPECT_EQ(playerShows(), game::kPlayerPaper);
    // The computer's roulette: Paper from the start, and Paper again at its first step (count 0), then Rock.
    clock.advance(299);
    EXPECT_EQ(cpuShows(), game::kCpuPaper);
    clock.advance(1);
    EXPECT_EQ(cpuShows(), game::kCpuPaper);
    EXPECT_EQ(rouletteCounters(Level::Strong).taiCount, 1);
    clock.advance(750);
    EXPECT_EQ(cpuShows(), game::kCpuRock);
    press(board().teisi2);
    const game::round::RouletteCounters kept = rouletteCounters(Level::Strong);
    EXPECT_EQ(kept.taiCount, 2);

    // A closed and reopened screen goes on from the same counters.
    closeScreen();
    open(Level::Strong);
    EXPECT_EQ(rouletteCounters(Level::Strong).atodasiCount, kept.atodasiCount);
    playRound(RoundOutcome::PlayerPoint);
    click(board().go);
    // The computer's hand is the one the first step's hand beats, so the round is decided.
    const int firstStep = kept.atodasiCount % 3;
    random.push(handValue(cpuSlotFor(RoundOutcome::PlayerPoint, firstStep)));
    clock.advance(kCountInMs);
    clock.advance(180);
    EXPECT_EQ(playerShows(), firstStep);
    press(board().teisi);
    clock.advance(game::round::kHanMs);
    ASSERT_EQ(playerScore(), 2);
    // The next timing round's computer roulette shows the hand after the one it last showed.
    click(board().go);
    clock.advance(kCountInMs);
    ASSERT_EQ(tenText(game::kModeLabel), "タイミングモード");
    clock.advance(750);
    EXPECT_EQ(cpuShows(), game::kCpuFirstSlot + kept.taiCount % 3);

    // Each level keeps counters of its own.
    EXPECT_EQ(rouletteCounters(Level::Normal).atodasiCount, 0);
    EXPECT_EQ(rouletteCounters(Level::Normal).taiCount, 0);
}

TEST_F(RouletteModes, AnyMouseButtonStopsAndNoKeyDoes)
{
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(static_cast<int>(button));
        open(Level::Normal);
        playRound(RoundOutcome::CpuPoint);
        click(board().go);
        clock.advance(kCountInMs + 250);
        ASSERT_FALSE(playerBlank());
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_S})
            QTest::keyClick(board().teisi, key);
        EXPECT_FALSE(board().teisi->isHidden());
        EXPECT_TRUE(isPending("atodasiT"));
        // The press acts on the button going down, before any release.
        QTest::mousePress(board().teisi, button);
        EXPECT_TRUE(board().teisi->isHidden());
        EXPECT_FALSE(isPending("atodasiT"));
        EXPECT_TRUE(isPending("hanT"));
        QTest::mouseRelease(board().teisi, button);
        closeScreen();
    }
    open(Level::Normal);
    reachScores(1, 1);
    click(board().go);
    clock.advance(kCountInMs);
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) QTest::keyClick(board().teisi2, key);
    EXPECT_TRUE(isPending("taiT"));
    QTest::mousePress(board().teisi2, Qt::RightButton);
    EXPECT_FALSE(isPending("taiT"));
    EXPECT_TRUE(isPending("hanT"));
}

TEST_F(RouletteModes, EarlyStopPressIsLetPassAndTheRouletteGoesOn)
{
    open(Level::Normal);
    playRound(RoundOutcome::CpuPoint);
    click(board().go);
    random.push(handValue(game::kCpuScissors));
    clock.advance(kCountInMs);
    clock.advance(100);
    ASSERT_TRUE(playerBlank());
    takeCommands();
    press(board().teisi);
    press(board().teisi, Qt::RightButton);
    EXPECT_FALSE(board().teisi->isHidden());
    EXPECT_EQ(tenText(game::kModeLabel), "あとだしモード");
    EXPECT_FALSE(isPending("hanT"));
    EXPECT_TRUE(isPending("atodasiT"));
    // The roulette keeps its pace from the mode's start and the round ends as usual.
    clock.advance(149);
    EXPECT_TRUE(playerBlank());
    clock.advance(1);
    EXPECT_EQ(playerShows(), game::kPlayerRock);
    press(board().teisi);  // Rock beats the computer's Scissors
    clock.advance(game::round::kHanMs);
    EXPECT_EQ(playerScore(), 1);
    EXPECT_EQ(commands(), std::vector<std::string>{play(sound::kCheer)});
    EXPECT_FALSE(board().go->isHidden());
}

TEST_F(RouletteModes, CountersPastTheirLargestValueWrapWithoutBreakingTheCycle)
{
    constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
    // A screen of its own, on counters near their end.
    game::round::RouletteCounters counters{top - 3, top - 2};
    ASSERT_EQ(counters.atodasiCount % 3, 1);
    ASSERT_EQ(counters.taiCount % 3, 2);
    game::screens::GameScreen screen(game::screens::gameDesign(Level::Normal), clock, random, counters, {});
    game::round::Board& b = screen.board();
    b.ten[game::kPlayerScore]->setText(QStringLiteral("1"));
    b.ten[game::kCpuScore]->setText(QStringLiteral("1"));
    QTest::mouseClick(b.go, Qt::LeftButton);
    clock.advance(kCountInMs);
    ASSERT_EQ(b.ten[game::kModeLabel]->text(), "タイミングモード");
    std::vector<int> players;
    std::vector<int> cpus;
    auto slot = [&](platform::PictureBox* d) {
        return game::round::slotShown(*d, b.youso, 0, game::kSlotCount).value_or(-1);
    };
    for (int step = 0; step < 6; ++step) {
        clock.advance(1800);
        players.push_back(slot(b.deme));
        cpus.push_back(slot(b.deme2));
    }
    // Every 1800 ms: three player steps and two computer steps; the cycles go on unbroken past the wrap.
    EXPECT_EQ(players, std::vector<int>(6, game::kPlayerRock));
    using game::kCpuPaper, game::kCpuRock, game::kCpuScissors;
    EXPECT_EQ(cpus, (std::vector<int>{kCpuPaper, kCpuScissors, kCpuRock, kCpuPaper, kCpuScissors, kCpuRock}));
    EXPECT_GE(counters.atodasiCount, 0);
    EXPECT_GE(counters.taiCount, 0);
    EXPECT_LT(counters.atodasiCount, 100);
    EXPECT_LT(counters.taiCount, 100);
    QTest::mousePress(b.teisi2, Qt::LeftButton);
    screen.stopAllTimers();
}

}  // namespace
