/*
 * Routes the sound engine's events into a Qt logging category and checks a folder for the game's
 * sounds. The verbose switch works through a category filter, and logSoundEvents() reads the
 * resulting level once, installing a log object only if debug messages are enabled at that moment.
 * Each event is then worded, escaped and printed by that object.
 */
#include "sound/SoundLogging.h"

#include "media/system/SoundLog.h"
#include "platform/QtStart.h"
#include "sound/Inventory.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace sound {

Q_LOGGING_CATEGORY(lcSound, "tamaroku.sound", QtInfoMsg)

namespace {

QLoggingCategory::CategoryFilter g_rulesFilter = nullptr;

// Qt's own filter applies the rules first; then ours keeps the sound's debug messages on.
void verboseFilter(QLoggingCategory* category)
{
    // Null while installFilter() is still running: Qt calls the new filter for the existing
    // categories before it returns the old one.
    if (g_rulesFilter != nullptr) g_rulesFilter(category);
    if (std::strcmp(category->categoryName(), "tamaroku.sound") == 0) category->setEnabled(QtDebugMsg, true);
}

class CategoryLog final : public media::SoundLog {
public:
    void report(const media::SoundEvent& event) override
    {
        // A folder's name comes from outside: it reaches the terminal with its control characters escaped.
        const std::string line = platform::escapedForTerminal(media::describe(event));
        qCDebug(lcSound).noquote() << QString::fromStdString(line);
    }
};

}  // namespace

void logSoundVerbosely()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    g_rulesFilter = QLoggingCategory::installFilter(&verboseFilter);
}

bool logSoundEvents()
{
    if (!lcSound().isDebugEnabled()) return false;
    media::setSoundLog(std::make_shared<CategoryLog>());
    return true;
}

void stopLoggingSoundEvents() { media::setSoundLog(nullptr); }

SoundFolder soundFolder(const std::string& folder)
{
    bool closed = false;
    for (const std::string_view name : kInventory) {
        const std::string path = folder + "/" + std::string(name);
        struct stat status{};
        // One regular file settles it, even after a refused name; a directory bearing a sound's
        // name does not count. EACCES is remembered, since a later name may still succeed.
        if (::stat(path.c_str(), &status) == 0) {
            if (S_ISREG(status.st_mode)) return SoundFolder::HoldsSounds;
        } else if (errno == EACCES) {
            closed = true;
        }
    }
    return closed ? SoundFolder::Closed : SoundFolder::HoldsNone;
}

}  // namespace sound
