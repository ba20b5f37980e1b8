/*
 * Splits a command text into a verb and a file name, then passes them to the engine.
 * parseCommand() does the checking without touching the engine, so a rejected text has no effect
 * beyond the returned error code.
 */
#include "media/command/CommandInterpreter.h"

#include "media/MciError.h"

#include <algorithm>
#include <cctype>

namespace media {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: std::tolower is undefined for negative values, which plain char
               // can hold for non-ASCII bytes.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

ParseResult parseCommand(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos) return {std::nullopt, UnknownCommand};
    text = trim(text);
    const auto gap = std::find_if(text.begin(), text.end(), isBlank);
    // Without a blank the whole text is the word, so `play"a.mp3"` is an unknown command.
    const std::string_view word = text.substr(0, static_cast<size_t>(gap - text.begin()));
    std::string_view rest = trim(text.substr(word.size()));

    Command::Verb verb;
    if (equalsIgnoreCase(word, "play"))
        verb = Command::Verb::Play;
    else if (equalsIgnoreCase(word, "close"))
        verb = Command::Verb::Close;
    else
        return {std::nullopt, UnknownCommand};

    std::string_view name;
    if (!rest.empty() && rest.front() == '"') {
        const size_t end = rest.find('"', 1);
        if (end == std::string_view::npos) return {std::nullopt, UnknownCommand};
        // For `PLAY "a b.mid"`, rest has its quotes at 0 and 8, giving the seven characters `a
        // b.mid`; only blanks may follow the closing quote.
        name = rest.substr(1, end - 1);
        if (!trim(rest.substr(end + 1)).empty()) return {std::nullopt, UnknownCommand};
    } else {
        // A bare name runs to the end: the interpreter takes no further arguments.
        if (std::any_of(rest.begin(), rest.end(), isBlank)) return {std::nullopt, UnknownCommand};
        name = rest;
    }
    // Reached by a lone `play` as well as by `play ""`.
    if (name.empty()) return {std::nullopt, MissingName};
    return {Command{verb, std::string(name)}, Ok};
}

int CommandInterpreter::send(std::string_view text)
{
    const ParseResult parsed = parseCommand(text);
    if (!parsed.command) return parsed.error;
    const Command& command = *parsed.command;
    return command.verb == Command::Verb::Play ? m_engine.play(command.name) : m_engine.close(command.name);
}

}  // namespace media
