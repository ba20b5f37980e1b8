// The exact command texts the game sends, and their order at program start, at each level's opening,
// in its music loop, at its closing and at the title's closing.

#include "GameFixture.h"
#include "SoundInventory.h"

#include "sound/Sound.h"

#include <iterator>
#include <string_view>
#include <utility>

using game::Level;
using Commands = std::vector<std::string>;

// The command adds the word, a space and two quotes to the name: 5 + 7 = 12 characters for play
// and 5 + 8 = 13 for close.
TEST(SoundCommands, TextsAreTheWordASpaceAndTheQuotedName)
{
    EXPECT_EQ(sound::playCommand("a.mp3"), "play \"a.mp3\"");
    EXPECT_EQ(sound::playCommand("a.mp3").size(), 12u);
    EXPECT_EQ(sound::closeCommand("a.mp3"), "close \"a.mp3\"");
    EXPECT_EQ(sound::closeCommand("a.mp3").size(), 13u);
    EXPECT_EQ(sound::playCommand("fc(b_c).mid"), "play \"fc(b_c).mid\"");
}

// The one place the design's file names are written out: everywhere else the tests name a sound by its
// role, as the game does.
TEST(SoundCommands, InventoryHoldsTheTenFilesAndNothingElse)
{
    const std::pair<std::string_view, std::string_view> roles[] = {
        {sound::kOpeningMusic, "openmu2.mp3"},
        {sound::kNormalMusic, "yakyuban_01.mp3"},
        {sound::kStrongMusic, "fc(mario3_tijou).mp3"},
        {sound::kStrongestMusic, "battle03.mid"},
        {sound::kCheer, "ki_kansei.mp3"},
        {sound::kLaugh, "wahaha.mp3"},
        {sound::kDefeat, "zannen.mp3"},
        {sound::kNormalVictory, "mario_clear.mid"},
        {sound::kStrongVictory, "fc(mario3_world_clear).mid"},
        {sound::kEndingMusic, "boss07.mid"},
    };
    // With ten different names each found below, an equal count leaves no room for any further
    // entry.
    EXPECT_EQ(sound::kInventory.size(), std::size(roles));
    for (const auto& [role, name] : roles) {
        EXPECT_EQ(role, name);
        EXPECT_TRUE(isInventoryFile(name)) << name;
    }
    // The lookup is exact: the same name in capitals does not match, and neither does an empty
    // one.
    EXPECT_FALSE(isInventoryFile("OPENMU2.MP3"));
    EXPECT_FALSE(isInventoryFile(""));
}

using SoundSequence = GameFixture;

// The record is read without clearing it first, so it holds everything sent since the fixture
// started the program.
TEST_F(SoundSequence, ProgramStartPlaysTheOpeningMusicOnly)
{
    EXPECT_EQ(commands(), (Commands{sound::playCommand(sound::kOpeningMusic)}));
}

struct LevelMusic {
    Level level;
    std::string_view music;
    // Time from the opening to the first restart of the music, and again between restarts.
    int loopMs;
    std::string_view extraClose;  // closed at unload besides the level music, if any
};

class LevelSoundSteps : public GameFixture, public ::testing::WithParamInterface<LevelMusic> {};

TEST_P(LevelSoundSteps, OpenLoopAndCloseSendTheDesignedCommands)
{
    const LevelMusic m = GetParam();
    const std::string play = sound::playCommand(m.music);
    const std::string close = sound::closeCommand(m.music);
    // Taking the commands also empties the record, so each later comparison sees only what its own
    // step sent.
    takeCommands();

    open(m.level);
    // The level music starts before the opening music stops.
    EXPECT_EQ(takeCommands(), (Commands{play, sound::closeCommand(sound::kOpeningMusic)}));

    // Stopping one millisecond short and then adding it pins the period exactly: on Normal nothing
    // is sent at 46999 ms and the restart comes at 47000 ms. The second pass shows that the timer
    // repeats.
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
    // On Strongest the ending music is closed too, after the level music, even though it was never
    // played in this run.
    if (!m.extraClose.empty()) expected.push_back(sound::closeCommand(m.extraClose));
    EXPECT_EQ(takeCommands(), expected);
    // Ten more periods without a command show that the loop ended with the screen.
    clock.advance(10 * m.loopMs);
    EXPECT_TRUE(commands().empty());
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSoundSteps,
                         ::testing::Values(LevelMusic{Level::Normal, sound::kNormalMusic, 47000, {}},
                                           LevelMusic{Level::Strong, sound::kStrongMusic, 60000, {}},
                                           LevelMusic{Level::Strongest, sound::kStrongestMusic, 49000,
                                                      sound::kEndingMusic}));

TEST_F(SoundSequence, ReturningToTheTitleNeverPlaysTheOpeningMusicAgain)
{
    open(Level::Normal);
    closeScreen();
    takeCommands();
    open(Level::Normal);
    // Each opening of a level closes the opening music again, even though the first one already
    // did and nothing has restarted it since.
    EXPECT_EQ(takeCommands(),
              (Commands{sound::playCommand(sound::kNormalMusic), sound::closeCommand(sound::kOpeningMusic)}));
    closeScreen();
    takeCommands();
    title().window().close();
    // The title closes the opening music without keeping track of whether it still plays.
    EXPECT_EQ(takeCommands(), (Commands{sound::closeCommand(sound::kOpeningMusic)}));
}
