#pragma once
// Opening documents and web addresses through the desktop, the way the game's two links need it.

#include <QString>

class QWidget;

namespace shell {

inline constexpr int SW_SHOWNORMAL = 1;
inline const QString kReadmeName = QStringLiteral("お読みください.txt");

// The answers of shellExecute, in the shell's own numbering: above 32 is success, 32 or less a failure.
inline constexpr int kShellStarted = 42;
inline constexpr int kShellFileNotFound = 2;  // no opener, an empty file, or the opener would not start
inline constexpr int kShellPathNotFound = 3;  // the working directory does not exist
inline constexpr int kShellAccessDenied = 5;
inline constexpr int kShellOutOfMemory = 8;
inline constexpr int kShellBadFormat = 11;      // the opener is no program this system can run
inline constexpr int kShellNoAssociation = 31;  // an operation other than "open", or parameters for a document

// Carries out `operation` ("open" only) on `file` through the desktop's opener, xdg-open from an absolute
// entry of the user's PATH, started detached with `file` as its one argument, untouched, never through a
// shell, and with the user's environment (userEnvironment()), not the game's.
// `directory` becomes the opener's working directory; an empty one leaves ours. The owner window and the
// show command mean nothing to the opener. Returns once the opener has started or failed to. While an opener
// this started for the same `file` still runs, nothing starts and the answer is success: the running one
// opens it.
int shellExecute(QWidget* owner, const QString& operation, const QString& file, const QString& parameters,
                 const QString& directory, int show);

// Opens a document with the Windows folder of the environment ("windir") as the working directory; with
// none set, in ours. True when the opener started.
bool ShellEx(const QString& file);

// The folder that holds the running program file, read once per run, ending in "/". Needs the
// application object.
QString fMyPath();
// The same rule on a given folder: a "/" appended unless it already ends in one.
QString withTrailingSeparator(const QString& folder);

// The web address the game screens' homepage buttons open: TAMAROKU_HOMEPAGE_URL from the user's
// environment, else the one the build was configured with.
QString homepageUrl();
void openHomepage(QWidget* owner);

}  // namespace shell
