// fMyPath is the folder that holds the running program file, with one separator at its end, wherever we run.

#include "ScopedEnvironment.h"
#include "shell/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ProgramFolder, GetsOneSeparatorAtItsEnd)
{
    // The root case guards against a doubled separator: "/" already ends in one and must stay "/",
    // just as "/usr/lib/tamaroku/" comes back unchanged.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/"), QStringLiteral("/")},
        {QStringLiteral("/usr/lib/tamaroku"), QStringLiteral("/usr/lib/tamaroku/")},
        {QStringLiteral("/usr/lib/tamaroku/"), QStringLiteral("/usr/lib/tamaroku/")},
        {QStringLiteral("/home/a b/タマロク"), QStringLiteral("/home/a b/タマロク/")},
    };
    for (const auto& [folder, expected] : cases) {
        EXPECT_EQ(shell::withTrailingSeparator(folder), expected) << folder.toStdString();
    }
}

TEST(ProgramFolder, IsTheFolderOfTheProgramFileWhateverTheWorkingDirectory)
{
    // Dropping the last section leaves the folder without its separator, so /opt/x/prog gives
    // /opt/x. A program directly under the root would give an empty text, which the assertion
    // below stops on.
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    ASSERT_FALSE(programFolder.isEmpty());
    // Taken before the working directory changes, so the comparison further down sets two
    // different working directories against each other.
    const QString before = shell::fMyPath();
    EXPECT_EQ(before, programFolder + u'/');

    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    ScopedEnvironment env;
    ASSERT_TRUE(env.changeDirectory(elsewhere.path()));
    EXPECT_EQ(shell::fMyPath(), before);
    EXPECT_FALSE(shell::fMyPath().endsWith(QStringLiteral("//")));
}

}  // namespace
