#pragma once
// Opening documents and web addresses through the desktop, the way the game's two links need it.

#include <QString>

class QWidget;

namespace game {

inline constexpr int SW_SHOWNORMAL = 1;
inline const QString kReadmeName = QStringLiteral("お読みください.txt");

// Carries out `operation` ("open" only) on `file` through the desktop's opener, started detached with an
// argument list and never through a shell. `directory` becomes the opener's working directory; an empty
// one leaves ours. Returns a number greater than 32 on success, 32 or less on failure.
int shellExecute(QWidget* owner, const QString& operation, const QString& file, const QString& parameters,
                 const QString& directory, int show);

// Opens a document with the Windows folder of the environment ("windir") as the working directory.
bool ShellEx(const QString& file);

// The folder that holds the running program file, read once per run, ending in exactly one "/".
QString fMyPath();
// The same rule on a given folder: one separator at its end.
QString withTrailingSeparator(const QString& folder);

// The web address the game screens' homepage buttons open.
QString homepageUrl();
void openHomepage(QWidget* owner);

}  // namespace game
