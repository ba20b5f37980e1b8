/*
 * Works out which environment variables the game needs and applies them to its own process. The
 * calculation is kept apart from the effect: changesFor() only reads the user's environment and
 * returns a list, with the locale lookup passed in, and prepareProcessEnvironment() carries the
 * list out. Before that it stores the user's copy, so the changes never reach it.
 */
#include "startup/ProcessEnvironment.h"

#include "media/SessionBus.h"
#include "platform/Fonts.h"

#include <cstdlib>
#include <optional>
#include <strings.h>

#include <langinfo.h>
#include <locale.h>
#include <malloc.h>
#include <sys/resource.h>

namespace startup {
namespace {

// What a launcher hands the one program it starts for its startup notice or window activation; Qt takes
// them out of the game's own environment, and a program the game starts must not claim them.
constexpr const char* kLaunchTokens[] = {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"};

// The locale a category takes from the environment, by POSIX's order: LC_ALL, then the category's own
// variable, then LANG; an empty value counts as none.
std::string localeOf(const shell::Environment& user, const char* category)
{
    for (const char* name : {"LC_ALL", category, "LANG"})
        if (const auto value = user.value(name); value && !value->empty()) return *value;
    return "C";
}

// "ja_JP.eucJP@euro" without its character set and modifier: "ja_JP".
std::string languageOf(const std::string& locale) { return locale.substr(0, locale.find_first_of(".@")); }

}  // namespace

LocaleKind systemLocale(const std::string& name)
{
    // Builds a separate locale object, so the process's current locale is left as it was.
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return LocaleKind::Missing;
    const char* codeset = ::nl_langinfo_l(CODESET, locale);
    // Compared before freelocale(), because the codeset string belongs to the locale.
    const bool utf8 = codeset != nullptr && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0);
    ::freelocale(locale);
    return utf8 ? LocaleKind::Utf8 : LocaleKind::Other;
}

std::optional<Change> utf8CharactersFor(const shell::Environment& user, const LocaleLookup& lookup)
{
    const std::string current = localeOf(user, "LC_CTYPE");
    if (lookup(current) == LocaleKind::Utf8) return std::nullopt;
    const std::optional<std::string> all = user.value("LC_ALL");
    // A non-empty LC_ALL would override LC_CTYPE, so the change has to go there. With only
    // LANG=ja_JP.eucJP set, the result is LC_CTYPE=ja_JP.UTF-8 if the system has it, else C.UTF-8;
    // LANG stays and still governs the other categories.
    const std::string variable = all && !all->empty() ? "LC_ALL" : "LC_CTYPE";
    const std::string language = languageOf(current);
    if (language != "C" && language != "POSIX" && !language.empty()) {
        const std::string inUtf8 = language + ".UTF-8";
        if (lookup(inUtf8) == LocaleKind::Utf8) return Change{variable, inUtf8};
    }
    return Change{variable, "C.UTF-8"};
}

std::vector<Change> changesFor(const shell::Environment& user, const GameEnvironment& game, const LocaleLookup& lookup)
{
    std::vector<Change> changes;
    const auto given = [&user](const char* name) { return user.value(name); };
    // The pointer leads into the optional passed in, so `bus` and `users` are named variables that
    // outlive its use.
    const auto text = [](const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; };

    const std::optional<std::string> bus = given("DBUS_SESSION_BUS_ADDRESS");
    if (auto address = media::busAddressInPlaceOf(text(bus))) changes.push_back({"DBUS_SESSION_BUS_ADDRESS", *address});
    for (const platform::EnvironmentSetting& setting : platform::kFontEnvironment)
        changes.push_back({setting.name, setting.value});
    if (auto characters = utf8CharactersFor(user, lookup)) changes.push_back(*characters);
    const std::optional<std::string> users = given("PULSE_PROP");
    if (auto properties = media::pulseProperties(game.stream, text(users)))
        changes.push_back({"PULSE_PROP", *properties});
    for (const auto& [name, value] : game.defaults) {
        const std::optional<std::string> current = given(name.c_str());
        if (!current || current->empty()) changes.push_back({name, value});
    }
    return changes;
}

bool shareOneHeapUnderAddressLimit()
{
    rlimit limit{};
    // The soft limit is the one that counts here; an unreadable limit is treated like none.
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    return ::mallopt(M_ARENA_MAX, 1) == 1;
}

bool prepareProcessEnvironment(const GameEnvironment& game)
{
    static bool prepared = false;
    if (prepared) return false;
    prepared = true;
    static_cast<void>(shareOneHeapUnderAddressLimit());
    shell::Environment user = shell::Environment::ofProcess();
    // Computed while `user` is still whole: the next lines remove the tokens and move it away.
    const std::vector<Change> changes = changesFor(user, game);
    for (const char* token : kLaunchTokens) user.unset(token);
    shell::setUserEnvironment(std::move(user));
    // The 1 overwrites an existing value, which a replaced LC_ALL or PULSE_PROP needs.
    for (const Change& change : changes) ::setenv(change.name.c_str(), change.value.c_str(), 1);
    return true;
}

}  // namespace startup
