// The sound engine's events reach the Qt logging category "tamaroku.sound" as one debug message each,
// only when its debug messages are switched on (by the logging rules, or for good by --verbose), with
// text from outside escaped; and whether a folder holds any of the game's sounds.

#include "media/system/SoundLog.h"
#include "sound/Inventory.h"
#include "sound/SoundLogging.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Message {
    std::string category;
    std::string text;
};
// Global because Qt's message handler is a plain function and cannot carry a pointer to the test.
std::vector<Message> g_messages;

void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Other message types are dropped, so a stray warning does not upset the counts. A null
    // category becomes empty text, since a std::string must not be built from null.
    if (type == QtDebugMsg) g_messages.push_back({context.category ? context.category : "", text.toStdString()});
}

class SoundLogging : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        m_previous = qInstallMessageHandler(&keepMessage);
    }
    void TearDown() override
    {
        // Logging stops first, while this test's handler is still in place. The handler and the
        // filter rules belong to the whole process, so both are put back, or one test's rule would
        // decide the next.
        sound::stopLoggingSoundEvents();
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules({});
    }

    QtMessageHandler m_previous = nullptr;
};

// Before LogsVerboselyWhateverTheRulesSay: --verbose stays on for the rest of the process.
TEST_F(SoundLogging, IsOffByDefaultAndOnByTheRule)
{
    EXPECT_FALSE(sound::logSoundEvents());
    EXPECT_FALSE(media::soundLogSet()) << "no event is worded while nothing reads it";
    media::reportSound({media::SoundEventKind::Played, "/a/openmu2.mp3", {}});
    EXPECT_TRUE(g_messages.empty());

    QLoggingCategory::setFilterRules(QStringLiteral("tamaroku.sound.debug=true"));
    // Has to be called again once the rule is set: the first call answered false and left no log
    // in place.
    ASSERT_TRUE(sound::logSoundEvents());
    media::reportSound({media::SoundEventKind::NotFound, "/a/openmu2.mp3", {}});
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].category, "tamaroku.sound");
    // A missing file is reported with name and folder apart, a played one by its whole path.
    EXPECT_EQ(g_messages[0].text, "openmu2.mp3 not found in /a");
}

TEST_F(SoundLogging, EscapesTheControlCharactersOfAFolderName)
{
    QLoggingCategory::setFilterRules(QStringLiteral("tamaroku.sound.debug=true"));
    ASSERT_TRUE(sound::logSoundEvents());
    // Byte 1b is the escape character, and written raw this sequence would clear a terminal. It
    // must come out as a visible backslash and e.
    media::reportSound({media::SoundEventKind::Played, "/a\x1b[2J/b.mid", {}});
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, "playing /a\\e[2J/b.mid");
}

TEST_F(SoundLogging, LogsVerboselyWhateverTheRulesSay)
{
    QLoggingCategory::setFilterRules(QStringLiteral("tamaroku.sound.debug=false"));
    sound::logSoundVerbosely();
    ASSERT_TRUE(sound::logSoundEvents());
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));  // rules set later change nothing
    media::reportSound({media::SoundEventKind::OutputLost, "pulseaudio", {}});
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, "output lost: pulseaudio; it is made again when it can be");
}

TEST(SoundFolder, HoldsTheSoundsWhenItHoldsAnyOfTheInventory)
{
    using sound::SoundFolder;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    EXPECT_EQ(sound::soundFolder(folder), SoundFolder::HoldsNone);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf8(sound::kOpeningMusic.data(), sound::kOpeningMusic.size())));
    EXPECT_EQ(sound::soundFolder(folder), SoundFolder::HoldsNone) << "a folder of the name is no sound";
    QFile file(dir.filePath(QString::fromUtf8(sound::kEndingMusic.data(), sound::kEndingMusic.size())));
    // The file stays empty: being there under a listed name is enough.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(sound::soundFolder(folder), SoundFolder::HoldsSounds);
    EXPECT_EQ(sound::soundFolder(folder + "/no-such-folder"), SoundFolder::HoldsNone);
    if (::geteuid() != 0) {  // root looks into any folder
        // Without the execute bit nothing inside the folder can be looked up, which is reported
        // apart from a folder that holds no sounds.
        ASSERT_EQ(::chmod(folder.c_str(), 0600), 0);
        EXPECT_EQ(sound::soundFolder(folder), SoundFolder::Closed);
        // Gives the permission back so that QTemporaryDir can delete the folder. The check before
        // it is an EXPECT, which does not leave the test when it fails, so this line is still
        // reached.
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    }
}

}  // namespace
