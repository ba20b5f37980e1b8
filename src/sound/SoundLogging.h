#pragma once
// Why a sound is silent, for a player who asks: the sound engine's events as debug messages of the Qt
// logging category "tamaroku.sound", off unless switched on, by QT_LOGGING_RULES="tamaroku.sound.debug=true"
// or by the program's --verbose. And whether the folder the game plays from holds any of its sounds.

#include <QLoggingCategory>

#include <string>

namespace sound {

Q_DECLARE_LOGGING_CATEGORY(lcSound)

// Switches the category's debug messages on, whatever the logging rules say. Call it before
// logSoundEvents(). Thread-safety: the user-interface thread.
void logSoundVerbosely();

// Sends the engine's events to the category from now on, one message a line, when its debug messages are
// on; true when they are. Nothing is worded while they are off. Thread-safety: the user-interface thread.
bool logSoundEvents();
// Stops sending them.
void stopLoggingSoundEvents();

// What `folder` holds of the inventory's files: one at least, none, or nothing the game may look at
// (a folder it has no search permission for).
enum class SoundFolder { HoldsSounds, HoldsNone, Closed };
SoundFolder soundFolder(const std::string& folder);

}  // namespace sound
