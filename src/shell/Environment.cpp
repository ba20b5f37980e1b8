/*
 * Holds environments as lists of NAME=value strings, edited without touching the process's own,
 * and keeps one of them for the whole program. Lookups and edits match entries by one shared test.
 * A reference from userEnvironment() sees a later setUserEnvironment(), which assigns over the
 * same object.
 */
#include "shell/Environment.h"

#include <algorithm>
#include <utility>

#include <unistd.h>

namespace shell {
namespace {

bool names(const std::string& entry, std::string_view name)
{
    // The '=' test stops PATH from matching PATH_X=1, where index 4 holds '_'; the size test
    // before it keeps that index inside the entry.
    return entry.size() > name.size() && entry[name.size()] == '=' && std::string_view(entry).starts_with(name);
}

std::optional<Environment>& kept()
{
    static std::optional<Environment> environment;
    return environment;
}

}  // namespace

Environment Environment::ofProcess()
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
    return Environment(std::move(entries));
}

std::vector<std::string>::iterator Environment::find(std::string_view name)
{
    return std::find_if(m_entries.begin(), m_entries.end(), [name](const std::string& e) { return names(e, name); });
}

std::optional<std::string> Environment::value(std::string_view name) const
{
    for (const std::string& entry : m_entries)
        if (names(entry, name)) return entry.substr(name.size() + 1);
    return std::nullopt;
}

// Where a name occurs twice, only the first entry changes, the one value() reads; unset() removes
// both.
void Environment::set(std::string_view name, std::string_view value)
{
    std::string entry = std::string(name) + "=" + std::string(value);
    if (const auto found = find(name); found != m_entries.end())
        *found = std::move(entry);
    else
        m_entries.push_back(std::move(entry));
}

void Environment::unset(std::string_view name)
{
    std::erase_if(m_entries, [name](const std::string& entry) { return names(entry, name); });
}

void setUserEnvironment(Environment environment) { kept() = std::move(environment); }

const Environment& userEnvironment()
{
    std::optional<Environment>& environment = kept();
    if (!environment) environment = Environment::ofProcess();
    return *environment;
}

}  // namespace shell
