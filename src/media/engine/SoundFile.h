#pragma once
// Finding and reading a sound file: its kind from the extension and its path, found on the calling
// thread without touching the disk, and the read, with every check of the file, made on the worker.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace media {

enum class SoundKind { Unknown, Mpeg, Midi };

// ".mp3" is MPEG audio, ".mid" and ".midi" a Standard MIDI File; case does not matter.
SoundKind kindOf(std::string_view name);

// `name` as an absolute path: a relative name is joined to the process's working directory as it is now.
// Empty when the working directory cannot be read. Only getcwd, which the kernel answers from its own
// record of the folder without reading the disk: cheap enough for the calling thread.
std::string resolveInWorkingDirectory(const std::string& name);

// Files larger than these are refused: the worker reads a file whole before it can take the next play,
// at about 1.5 ms a MiB. Our largest sound is an MP3 of under 1 MiB and a MIDI file of 15 KiB; 16 MiB
// is 17 minutes of MP3 at 128 kbit/s, and 4 MiB holds far more events than a MIDI file may have.
constexpr std::size_t kMaxMp3FileBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxMidiFileBytes = std::size_t{4} << 20;
std::size_t maxFileBytes(SoundKind kind);

// Reads the whole regular file at `path`, of at most `maxBytes`, into `bytes` without ever blocking on a
// pipe or device. Returns Ok, FileNotFound, UnreadableFile or UnplayableFile (not a regular file, empty,
// too large); with `why`, the reason for UnreadableFile and UnplayableFile in a few words.
int readSoundFile(const std::string& path, std::vector<unsigned char>& bytes, std::size_t maxBytes,
                  std::string* why = nullptr);

}  // namespace media
