#pragma once
// Finding and reading a sound file: its kind from the extension, the cheap checks made on the calling
// thread, and the full read made on the worker.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace media {

enum class SoundKind { Unknown, Mpeg, Midi };

// ".mp3" is MPEG audio, ".mid" and ".midi" a Standard MIDI File; case does not matter.
SoundKind kindOf(std::string_view name);

// `name` as an absolute path: a relative name is joined to the process's working directory as it is now.
// Empty when the working directory cannot be read. Only getcwd: cheap enough for the calling thread.
std::string resolveInWorkingDirectory(const std::string& name);

// stat and access only: FileNotFound, UnreadableFile, UnplayableFile (not a regular file, empty, too
// large), or Ok. Cheap enough for the calling thread.
int checkSoundFile(const std::string& path);

// Files larger than this are refused: no sound we play is anywhere near it.
constexpr std::size_t kMaxSoundFileBytes = std::size_t{128} << 20;

// Reads the whole regular file at `path` into `bytes` without ever blocking on a pipe or device.
// Returns Ok or the MciError that stopped it.
int readSoundFile(const std::string& path, std::vector<unsigned char>& bytes);

}  // namespace media
