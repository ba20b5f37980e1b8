// The readme document lies beside the program as an exact copy of our own, in UTF-8, and states the
// ending roll's credits and the project's licence.

#include "game/Texts.h"
#include "shell/Shell.h"

#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers have to
// rule out emptiness before they trust a comparison.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ReadmeDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp and GoogleTest then skips the test body, so the tests
        // can rely on a readme that is not empty and decodes.
        beside = readAll(shell::fMyPath() + shell::kReadmeName);
        ASSERT_FALSE(beside.isEmpty()) << "no readme beside " << shell::fMyPath().toStdString();
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder converts when its result is assigned to the string, so hasError has a
        // meaning only after this line.
        text = utf8.decode(beside);
        ASSERT_FALSE(utf8.hasError()) << "the readme is not UTF-8";
        lines = text.split(u'\n');
    }

    QByteArray beside;
    QString text;
    QStringList lines;
};

TEST_F(ReadmeDocument, BesideTheProgramIsACopyOfOurs)
{
    EXPECT_EQ(beside, readAll(QStringLiteral(TAMAROKU_SOURCE_DIR "/assets/") + shell::kReadmeName));
}

TEST_F(ReadmeDocument, StatesEachLineOfTheEndingRoll)
{
    for (const QString& credit : game::texts::kCreditLines) {
        // This compares whole lines: a credit with an extra space or a carriage return at its end
        // does not count.
        EXPECT_TRUE(lines.contains(credit)) << credit.toStdString();
    }
}

TEST_F(ReadmeDocument, CarriesTheLicenceOfTheProject)
{
    const QByteArray licence = readAll(QStringLiteral(TAMAROKU_SOURCE_DIR "/LICENSE"));
    ASSERT_TRUE(licence.startsWith("MIT License\n"));
    EXPECT_TRUE(licence.contains(QStringLiteral("Copyright (c) 2026 タマロク開発チーム").toUtf8()));
    EXPECT_TRUE(beside.contains(licence)) << "the readme's licence text differs from LICENSE";
}

}  // namespace
