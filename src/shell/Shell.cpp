#include "shell/Shell.h"

#include "shell/DetachedProcess.h"
#include "shell/Environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <map>
#include <mutex>

#include <unistd.h>

namespace shell {
namespace {

const QString kOpenerName = QStringLiteral("xdg-open");

// The user's variable `name`, as the text it stands for; empty when unset.
QString userVariable(const char* name)
{
    return QString::fromLocal8Bit(userEnvironment().value(name).value_or(std::string()));
}

// The search path of execvp: the user's PATH, or the system's default when it is unset.
QString searchPath()
{
    if (userEnvironment().value("PATH")) return userVariable("PATH");
    char fallback[256] = {};
    const size_t length = ::confstr(_CS_PATH, fallback, sizeof fallback);
    return length > 0 && length <= sizeof fallback ? QString::fromLocal8Bit(fallback) : QStringLiteral("/usr/bin:/bin");
}

// A relative or empty PATH entry would run whatever lies in the working directory, so only absolute ones count.
QString findOpener()
{
    const QStringList entries = searchPath().split(QLatin1Char(':'));
    for (const QString& entry : entries) {
        if (!QDir::isAbsolutePath(entry)) continue;
        QString candidate = QDir(entry).filePath(kOpenerName);
        const QByteArray encoded = QFile::encodeName(candidate);
        if (QFileInfo(candidate).isFile() && ::access(encoded.constData(), X_OK) == 0) return candidate;
    }
    return {};
}

int shellError(const LaunchResult& result)
{
    switch (result.error) {
    case ENOENT:
    case ENOTDIR: return result.stage == LaunchStage::WorkingDirectory ? kShellPathNotFound : kShellFileNotFound;
    case EACCES:
    case EPERM: return kShellAccessDenied;
    case ENOEXEC: return kShellBadFormat;
    case ENOMEM:
    case EAGAIN: return kShellOutOfMemory;
    default: return result.stage == LaunchStage::WorkingDirectory ? kShellPathNotFound : kShellNoAssociation;
    }
}

// The openers that may still run, by what they open: one document or page opened per request, however
// often the link is pressed while its opener is at work.
class RunningOpeners {
public:
    // Whether an opener of `file` still runs; forgets every opener that has ended.
    bool runs(const QString& file)
    {
        const std::lock_guard hold(m_lock);
        for (auto it = m_running.begin(); it != m_running.end();)
            it = it->second.running() ? std::next(it) : m_running.erase(it);
        return m_running.count(file) != 0;
    }
    void add(const QString& file, ProgramHandle program)
    {
        const std::lock_guard hold(m_lock);
        if (program.running()) m_running.insert_or_assign(file, std::move(program));
    }

private:
    std::mutex m_lock;
    std::map<QString, ProgramHandle> m_running;
};

RunningOpeners& runningOpeners()
{
    static RunningOpeners openers;
    return openers;
}

}  // namespace

int shellExecute(QWidget* owner, const QString& operation, const QString& file, const QString& parameters,
                 const QString& directory, int show)
{
    (void)owner;
    (void)show;
    if (operation != QLatin1String("open")) return kShellNoAssociation;
    // Documents and addresses take no parameters, and the opener must see the file as its only argument.
    if (!parameters.isEmpty()) return kShellNoAssociation;
    // A NUL would cut the text short on its way into the argument list.
    if (file.isEmpty() || file.contains(QChar(u'\0'))) return kShellFileNotFound;
    if (directory.contains(QChar(u'\0'))) return kShellPathNotFound;

    // The opener already at work on this file answers this request too.
    if (runningOpeners().runs(file)) return kShellStarted;
    const QString opener = findOpener();
    if (opener.isEmpty()) return kShellFileNotFound;
    // The opener gets the user's environment, not what the game set in its own.
    LaunchResult result =
        launchDetached(QFile::encodeName(opener).toStdString(), {QFile::encodeName(file).toStdString()},
                       QFile::encodeName(directory).toStdString(), userEnvironment().entries());
    if (!result.started) return shellError(result);
    runningOpeners().add(file, std::move(result.program));
    return kShellStarted;
}

bool ShellEx(const QString& file)
{
    const QString windir = userVariable("windir");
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
    const QString fromEnvironment = userVariable("TAMAROKU_HOMEPAGE_URL");
    return fromEnvironment.isEmpty() ? QStringLiteral(TAMAROKU_HOMEPAGE_URL) : fromEnvironment;
}

void openHomepage(QWidget* owner)
{
    shellExecute(owner, QStringLiteral("open"), homepageUrl(), QString(), QString(), SW_SHOWNORMAL);
}

}  // namespace shell
