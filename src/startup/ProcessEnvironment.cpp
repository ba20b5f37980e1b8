#include "startup/ProcessEnvironment.h"

#include "media/SessionBus.h"
#include "platform/Fonts.h"

#include <cstdlib>
#include <optional>

namespace startup {
namespace {

// What a launcher hands the one program it starts for its startup notice or window activation; Qt takes
// them out of the game's own environment, and a program the game starts must not claim them.
constexpr const char* kLaunchTokens[] = {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"};

}  // namespace

std::vector<Change> changesFor(const shell::Environment& user, const GameEnvironment& game)
{
    std::vector<Change> changes;
    const auto given = [&user](const char* name) { return user.value(name); };
    const auto text = [](const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; };

    const std::optional<std::string> bus = given("DBUS_SESSION_BUS_ADDRESS");
    if (auto address = media::busAddressInPlaceOf(text(bus))) changes.push_back({"DBUS_SESSION_BUS_ADDRESS", *address});
    for (const platform::EnvironmentSetting& setting : platform::kFontEnvironment)
        changes.push_back({setting.name, setting.value});
    const std::optional<std::string> users = given("PULSE_PROP");
    if (auto properties = media::pulseProperties(game.stream, text(users)))
        changes.push_back({"PULSE_PROP", *properties});
    for (const auto& [name, value] : game.defaults) {
        const std::optional<std::string> current = given(name.c_str());
        if (!current || current->empty()) changes.push_back({name, value});
    }
    return changes;
}

bool prepareProcessEnvironment(const GameEnvironment& game)
{
    static bool prepared = false;
    if (prepared) return false;
    prepared = true;
    shell::Environment user = shell::Environment::ofProcess();
    const std::vector<Change> changes = changesFor(user, game);
    for (const char* token : kLaunchTokens) user.unset(token);
    shell::setUserEnvironment(std::move(user));
    for (const Change& change : changes) ::setenv(change.name.c_str(), change.value.c_str(), 1);
    return true;
}

}  // namespace startup
