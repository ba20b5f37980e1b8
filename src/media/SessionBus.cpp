/*
 * Builds the D-Bus address of the user's bus socket when the environment gives none: a runtime
 * folder is chosen, "/bus" is appended, and the path is escaped into the address.
 */
#include "media/SessionBus.h"

#include <cstdlib>
#include <unistd.h>

namespace media {
namespace {

// A D-Bus address value keeps only these bytes as they are; any other is written %hh.
bool plainInAddress(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' ||
           c == '/' || c == '.' || c == '\\' || c == '*';
}

// Takes unescaped text only: a space (0x20) becomes %20, and a % already present becomes %25.
std::string escaped(const std::string& value)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (plainInAddress(byte)) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

}  // namespace

std::string userBusAddress()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative XDG_RUNTIME_DIR counts as unset, because the socket path must be absolute.
    const std::string folder =
        runtime != nullptr && runtime[0] == '/' ? std::string(runtime) : "/run/user/" + std::to_string(::getuid());
    return "unix:path=" + escaped(folder + "/bus");
}

std::optional<std::string> busAddressInPlaceOf(const char* given)
{
    if (given != nullptr && given[0] != '\0') return std::nullopt;
    return userBusAddress();
}

}  // namespace media
