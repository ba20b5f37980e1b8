#pragma once
// The game with the stand-in opener first on PATH, started from a working directory of its own, with no
// Windows folder and no homepage address in the environment.

#include "FakeOpener.h"
#include "GameWorld.h"
#include "ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class OpenerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        ASSERT_TRUE(opener.installed());
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(env.changeDirectory(elsewhere));
        env.set("PATH", QFile::encodeName(opener.folder()) + ":" + qgetenv("PATH"));
        env.unset("windir");
        env.unset("TAMAROKU_HOMEPAGE_URL");
        world = std::make_unique<GameWorld>();
    }

    void TearDown() override
    {
        opener.hold(false);
        opener.waitUntilNoneRuns();
        world.reset();
    }

    QString tempPath(const QString& name) const { return m_temp.filePath(name); }
    static std::string canonical(const QString& path) { return QFileInfo(path).canonicalFilePath().toStdString(); }

    QTemporaryDir m_temp;
    FakeOpener opener{m_temp.filePath(QStringLiteral("bin"))};
    const QString elsewhere = m_temp.filePath(QStringLiteral("started here"));
    ScopedEnvironment env;
    std::unique_ptr<GameWorld> world;
};
