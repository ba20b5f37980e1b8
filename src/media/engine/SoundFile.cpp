/*
 * Tells a sound's kind from its name, makes its path absolute and reads the file whole into
 * memory. The kind picks the size limit that the read is then given. The read opens first and
 * checks afterwards, on the descriptor, so the file it checks is the one it reads. Each failure
 * becomes one of the engine's error codes, with a reason in words if asked for.
 */
#include "media/engine/SoundFile.h"

#include "media/MciError.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace media {
namespace {

bool endsWithIgnoreCase(std::string_view text, std::string_view suffix)
{
    // A longer suffix would start the comparison before the beginning of `text`.
    if (text.size() < suffix.size()) return false;
    return std::equal(
        suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
            // tolower is undefined for negative values, which a plain char above 127 can be.
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
}

// Closes the descriptor on every way out of readSoundFile.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

int errorForErrno(int error)
{
    // A path that leads nowhere is not found; any other failure, such as EACCES, is unreadable.
    return (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP) ? FileNotFound
                                                                                            : UnreadableFile;
}

// Returns `error`, and its reason in `why` when the caller wants one.
int failWith(int error, std::string* why, const std::string& reason)
{
    if (why != nullptr) *why = reason;
    return error;
}

std::string systemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

SoundKind kindOf(std::string_view name)
{
    if (endsWithIgnoreCase(name, ".mp3")) return SoundKind::Mpeg;
    if (endsWithIgnoreCase(name, ".mid") || endsWithIgnoreCase(name, ".midi")) return SoundKind::Midi;
    return SoundKind::Unknown;
}

std::string resolveInWorkingDirectory(const std::string& name)
{
    if (!name.empty() && name.front() == '/') return name;
    std::array<char, PATH_MAX> cwd{};
    if (::getcwd(cwd.data(), cwd.size()) == nullptr) return {};
    std::string path(cwd.data());
    // The root already ends in a slash: "/" gives "/a.mp3", while "/home" needs one added.
    if (path.empty() || path.back() != '/') path += '/';
    return path + name;
}

// An Unknown kind gets the MP3 limit.
std::size_t maxFileBytes(SoundKind kind) { return kind == SoundKind::Midi ? kMaxMidiFileBytes : kMaxMp3FileBytes; }

int readSoundFile(const std::string& path, std::vector<unsigned char>& bytes, std::size_t maxBytes, std::string* why)
{
    bytes.clear();
    // O_NONBLOCK: a name swapped for a pipe after the call's check must not hang the worker.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        // Kept at once, before a later call can change errno.
        const int error = errno;
        return failWith(errorForErrno(error), why, systemReason(error));
    }
    struct stat info{};
    if (::fstat(fd.get(), &info) != 0) return failWith(UnreadableFile, why, systemReason(errno));
    if (!S_ISREG(info.st_mode)) return failWith(UnplayableFile, why, "not a regular file");
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size == 0) return failWith(UnplayableFile, why, "the file is empty");
    // Checked before the resize, so an oversized file costs no memory.
    if (size > maxBytes)
        return failWith(UnplayableFile, why,
                        std::to_string(size) + " bytes, over the limit of " + std::to_string(maxBytes));
    bytes.resize(size);
    std::size_t got = 0;
    // One read may return less than asked, so each continues where the last ended; bytes added
    // since fstat are left out.
    while (got < size) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            bytes.clear();
            return failWith(UnreadableFile, why, systemReason(error));
        }
        if (n == 0) break;  // the file shrank since fstat: keep what is there
        got += static_cast<std::size_t>(n);
    }
    // Drops the unfilled tail: 600 bytes read of an expected 1000 leave 600.
    bytes.resize(got);
    return got == 0 ? failWith(UnplayableFile, why, "the file is empty") : Ok;
}

}  // namespace media
