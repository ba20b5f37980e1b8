// The warm-up of the game screens runs at every ordinary scale and is skipped where the screens would be
// absurdly large in device pixels (QT_SCALE_FACTOR=40 made it cost gigabytes); a skipped warm-up leaves
// the screens to draw what they need when they open.

#include "GameFixture.h"

#include "screens/WarmUp.h"

using game::screens::warmUpFits;
using game::screens::warmUpGameScreens;

TEST(WarmUp, RunsAtOrdinaryScalesAndNotWhereAScreenPassesTheDevicePixelLimit)
{
    struct Case {
        qreal ratio;
        bool fits;
    };
    // The Normal screen, 834 × 622 px, is the largest: 8192 device pixels across is a ratio of 9.82.
    const Case cases[] = {{1, true}, {1.25, true}, {1.5, true},   {2, true},   {3, true},   {4, true},
                          {8, true}, {9.82, true}, {9.83, false}, {10, false}, {40, false}, {1000, false}};
    for (const Case& c : cases) EXPECT_EQ(warmUpFits(c.ratio), c.fits) << c.ratio;
}

using WarmUpScreens = GameFixture;

TEST_F(WarmUpScreens, AnAbsurdScaleDrawsNothingAndTheScreensStillOpenAndPlay)
{
    EXPECT_TRUE(warmUpGameScreens(1.0));
    EXPECT_TRUE(warmUpGameScreens(3.0));
    // Without the limit this one allocates gigabytes and takes seconds.
    EXPECT_FALSE(warmUpGameScreens(40.0));

    game::screens::GameScreen& g = open(game::Level::Normal);
    click(g.board().go);
    clock.advance(1900);
    EXPECT_EQ(g.board().ten[game::kModeLabel]->text(), QStringLiteral("ノーマルモード"));
}
