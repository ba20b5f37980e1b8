#include "shell/Shell.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace game {
namespace {

// The error numbers the desktop's shell answers with.
constexpr int kFileNotFound = 2;
constexpr int kNoAssociation = 31;
constexpr int kStarted = 42;

}  // namespace

int shellExecute(QWidget* owner, const QString& operation, const QString& file, const QString& parameters,
                 const QString& directory, int show)
{
    // The owner window and the show command mean nothing to the desktop's opener.
    (void)owner;
    (void)show;
    if (operation != QLatin1String("open") || !parameters.isEmpty()) return kNoAssociation;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return kFileNotFound;
    QProcess process;
    process.setProgram(opener);
    process.setArguments({file});
    if (!directory.isEmpty()) process.setWorkingDirectory(directory);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached() ? kStarted : kFileNotFound;
}

bool ShellEx(const QString& file)
{
    const QString windir = qEnvironmentVariable("windir");
    return shellExecute(nullptr, QStringLiteral("open"), file, QString(), windir, SW_SHOWNORMAL) > 32;
}

QString withTrailingSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString fMyPath()
{
    static QString cached;
    if (cached.isEmpty()) cached = withTrailingSeparator(QCoreApplication::applicationDirPath());
    return cached;
}

QString homepageUrl()
{
    const QString fromEnvironment = qEnvironmentVariable("TAMAROKU_HOMEPAGE_URL");
    return fromEnvironment.isEmpty() ? QStringLiteral(TAMAROKU_HOMEPAGE_URL) : fromEnvironment;
}

void openHomepage(QWidget* owner)
{
    shellExecute(owner, QStringLiteral("open"), homepageUrl(), QString(), QString(), SW_SHOWNORMAL);
}

}  // namespace game
