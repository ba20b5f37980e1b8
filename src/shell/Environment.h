#pragma once
// The environment the user started the game with, kept apart from the process's own: the programs the
// game starts get it as it was, whatever the game set in its own for itself afterwards.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// A list of NAME=value entries, in their order.
class Environment {
public:
    Environment() = default;
    explicit Environment(std::vector<std::string> entries) : m_entries(std::move(entries)) {}

    // A copy of this process's environment as it is now.
    static Environment ofProcess();

    // The value of `name`; nullopt when it is not set.
    std::optional<std::string> value(std::string_view name) const;
    void set(std::string_view name, std::string_view value);
    void unset(std::string_view name);

    const std::vector<std::string>& entries() const { return m_entries; }
    bool operator==(const Environment&) const = default;

private:
    std::vector<std::string>::iterator find(std::string_view name);

    std::vector<std::string> m_entries;
};

// Keeps `environment` as the user's: what the opener is started with, and where the shell layer reads
// PATH, windir and TAMAROKU_HOMEPAGE_URL. Set at start, before the game changes its own environment; a
// program that never sets it gets a copy of its environment at the first use. Thread-safety: the
// user-interface thread, like everything of the shell layer.
void setUserEnvironment(Environment environment);
const Environment& userEnvironment();

}  // namespace shell
