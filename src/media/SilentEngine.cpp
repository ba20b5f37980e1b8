/*
 * Tracks open names in a set, so playing a name twice still needs one close.
 */
#include "media/SilentEngine.h"

#include "media/MciError.h"

#include <filesystem>

namespace media {

int SilentEngine::play(const std::string& name)
{
    std::error_code ec;
    // With `ec`, a failed lookup yields false instead of throwing.
    if (!std::filesystem::is_regular_file(std::filesystem::path(name), ec)) return FileNotFound;
    m_open.insert(name);
    return Ok;
}

int SilentEngine::close(const std::string& name)
{
    m_open.erase(name);
    return Ok;
}

}  // namespace media
