// The exact command texts the game sends, and their order at program start, at each level's opening,
// in its music loop, at its closing and at the title's closing.

#include "GameFixture.h"
#include "SoundInventory.h"

#include "sound/Sound.h"

using game::Level;
using Commands = std::vector<std::string>;

TEST(SoundCommands, TextsAreTheWordASpaceAndTheQuotedName)
{
    EXPECT_EQ(sound::playCommand("openmu2.mp3"), "play \"openmu2.mp3\"");
    EXPECT_EQ(sound::playCommand("openmu2.mp3").size(), 18u);
    EXPECT_EQ(sound::closeCommand("openmu2.mp3"), "close \"openmu2.mp3\"");
    EXPECT_EQ(sound::closeCommand("openmu2.mp3").size(), 19u);
    EXPECT_EQ(sound::playCommand("fc(mario3_tijou).mp3"), "play \"fc(mario3_tijou).mp3\"");
}

TEST(SoundCommands, InventoryHoldsTheTenFilesAndNothingElse)
{
    for (const char* name : {"openmu2.mp3", "yakyuban_01.mp3", "fc(mario3_tijou).mp3", "battle03.mid", "ki_kansei.mp3",
                             "wahaha.mp3", "zannen.mp3", "mario_clear.mid", "fc(mario3_world_clear).mid", "boss07.mid"})
        EXPECT_TRUE(isInventoryFile(name)) << name;
    EXPECT_FALSE(isInventoryFile("OPENMU2.MP3"));
    EXPECT_FALSE(isInventoryFile(""));
}

using SoundSequence = GameFixture;

TEST_F(SoundSequence, ProgramStartPlaysTheOpeningMusicOnly)
{
    EXPECT_EQ(commands(), (Commands{"play \"openmu2.mp3\""}));
}

struct LevelMusic {
    Level level;
    const char* music;
    int loopMs;
    const char* extraClose;  // closed at unload besides the level music
};

class LevelSoundSteps : public GameFixture, public ::testing::WithParamInterface<LevelMusic> {};

TEST_P(LevelSoundSteps, OpenLoopAndCloseSendTheDesignedCommands)
{
    const LevelMusic m = GetParam();
    const std::string play = sound::playCommand(m.music);
    const std::string close = sound::closeCommand(m.music);
    takeCommands();

    open(m.level);
    // The level music starts before the opening music stops.
    EXPECT_EQ(takeCommands(), (Commands{play, "close \"openmu2.mp3\""}));

    clock.advance(m.loopMs - 1);
    EXPECT_TRUE(commands().empty());
    clock.advance(1);
    EXPECT_EQ(takeCommands(), (Commands{close, play}));
    clock.advance(m.loopMs - 1);
    EXPECT_TRUE(commands().empty());
    clock.advance(1);
    EXPECT_EQ(takeCommands(), (Commands{close, play}));

    closeScreen();
    Commands expected{close};
    if (m.extraClose) expected.push_back(m.extraClose);
    EXPECT_EQ(takeCommands(), expected);
    clock.advance(10 * m.loopMs);
    EXPECT_TRUE(commands().empty());
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSoundSteps,
                         ::testing::Values(LevelMusic{Level::Normal, "yakyuban_01.mp3", 47000, nullptr},
                                           LevelMusic{Level::Strong, "fc(mario3_tijou).mp3", 60000, nullptr},
                                           LevelMusic{Level::Strongest, "battle03.mid", 49000,
                                                      "close \"boss07.mid\""}));

TEST_F(SoundSequence, ReturningToTheTitleNeverPlaysTheOpeningMusicAgain)
{
    open(Level::Normal);
    closeScreen();
    takeCommands();
    open(Level::Normal);
    EXPECT_EQ(takeCommands(), (Commands{"play \"yakyuban_01.mp3\"", "close \"openmu2.mp3\""}));
    closeScreen();
    takeCommands();
    title().window().close();
    EXPECT_EQ(takeCommands(), (Commands{"close \"openmu2.mp3\""}));
}
