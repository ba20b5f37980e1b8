#pragma once
// Error codes returned by the media command interpreter.

namespace media {

enum MciError : int {
    Ok = 0,
    UnknownCommand = 261,  // neither "play" nor "close", or the text is malformed
    MissingName = 262,     // a command with no file name
    FileNotFound = 275,    // no such file in the working directory
    UnreadableFile = 276,  // the file exists but cannot be read
    UnplayableFile = 277,  // the file's contents are not a playable sound of its kind
    UnknownKind = 266,     // the extension names no kind we can play
    DeviceNotReady = 278,  // no interpreter or no engine behind it
};

}  // namespace media
