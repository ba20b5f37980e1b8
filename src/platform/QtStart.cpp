#include "platform/QtStart.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Qt's own options, as its application classes and its X11 and Wayland plugins take them out of argv.
constexpr std::array<std::string_view, 17> kQtOptionsWithValue{
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "session", "qmljsdebugger", "style", "stylesheet",
    // The X11 plugin's.
    "display", "geometry", "icon", "title", "name", "visual"};
constexpr std::array<std::string_view, 7> kQtFlags{"reverse", "testability", "widgetcount", "qdebug",
                                                   "qdevel",  "nograb",      "dograb"};
// Options that also take their value after an equals sign.
constexpr std::array<std::string_view, 3> kQtJoinedOptions{"style=", "stylesheet=", "qmljsdebugger="};

template <size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

// An option's name without its one or two leading dashes, as Qt reads it; empty for anything else.
std::string_view optionName(std::string_view argument)
{
    if (argument.size() < 2 || argument[0] != '-') return {};
    argument.remove_prefix(argument[1] == '-' ? 2 : 1);
    return argument;
}

// The length of the UTF-8 sequence starting at `text[i]` if it is a well-formed one, else 0.
size_t utf8Length(std::string_view text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    // C1 controls (CSI and the rest) act on a terminal like their one-byte forms.
    if (code >= 0x80 && code <= 0x9F) return 0;
    return length;
}

void appendHex(std::string& out, unsigned char byte)
{
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    out += escape;
}

}  // namespace

std::string escapedForTerminal(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            out += "\\\\";
            ++i;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F) {
            switch (byte) {
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case 0x1B: out += "\\e"; break;
            default: appendHex(out, byte); break;
            }
            ++i;
            continue;
        }
        const size_t length = utf8Length(text, i);
        if (length == 0) {
            // Not UTF-8, or a C1 control: each byte of it escaped.
            const bool twoBytes = byte >= 0xC2 && byte <= 0xDF && i + 1 < text.size() &&
                                  (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
            const size_t end = twoBytes ? i + 2 : i + 1;
            for (; i < end; ++i) appendHex(out, static_cast<unsigned char>(text[i]));
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

int firstArgumentNotForQt(const std::vector<std::string>& arguments)
{
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view name = optionName(arguments[i]);
        if (among(kQtOptionsWithValue, name)) {
            ++i;  // its value, whatever it looks like
            continue;
        }
        if (among(kQtFlags, name)) continue;
        bool joined = false;
        for (std::string_view prefix : kQtJoinedOptions) joined = joined || name.substr(0, prefix.size()) == prefix;
        if (joined) continue;
        return static_cast<int>(i);
    }
    return 0;
}

const std::string* qtOptionValue(const std::vector<std::string>& arguments, std::string_view name)
{
    const std::string* value = nullptr;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view option = optionName(arguments[i]);
        if (among(kQtOptionsWithValue, option)) {
            // The last one given wins, as in Qt.
            if (option == name && i + 1 < arguments.size()) value = &arguments[i + 1];
            ++i;
        }
    }
    return value;
}

StartFailure startFailureOf(const std::vector<QString>& messages)
{
    // What Qt's X11 and Wayland plugins say when the server or the compositor is not there.
    for (const QString& message : messages) {
        if (message.contains(QLatin1String("could not connect to display"), Qt::CaseInsensitive) ||
            message.contains(QLatin1String("Failed to create wl_display")))
            return StartFailure::NoDisplay;
    }
    return StartFailure::Other;
}

bool waylandPluginPresent()
{
    QStringList folders;
    if (const char* direct = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"); direct && *direct)
        folders << QString::fromLocal8Bit(direct);
    if (const char* paths = std::getenv("QT_PLUGIN_PATH"); paths && *paths) {
        for (const QString& path : QString::fromLocal8Bit(paths).split(QLatin1Char(':'), Qt::SkipEmptyParts))
            folders << path + QLatin1String("/platforms");
    }
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1String("/platforms");
    for (const QString& folder : folders) {
        if (!QDir(folder).entryList({QStringLiteral("libqwayland*.so*")}, QDir::Files).isEmpty()) return true;
    }
    return false;
}

}  // namespace platform
