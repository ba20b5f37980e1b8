// With no session bus address in the environment the program names the user bus's usual socket, so
// that SDL's audio start-up connects to a desktop's bus there or fails at once, and never forks a
// helper to launch one; an address the desktop gave is left alone.

#include "EngineHarness.h"
#include "media/SessionBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace media::testing {
namespace {

// Sets or unsets an environment variable for the guard's lifetime.
class Variable {
public:
    Variable(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~Variable()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(SessionBus, AnAbsentAddressBecomesTheUserBusSocket)
{
    struct Setting {
        std::optional<std::string> runtime;   // XDG_RUNTIME_DIR
        std::optional<std::string> address;   // DBUS_SESSION_BUS_ADDRESS as given
        std::optional<std::string> expected;  // what it is to be set to
    };
    const std::string own = "unix:path=/run/user/" + std::to_string(::getuid()) + "/bus";
    const Setting settings[] = {
        {"/tmp/rt", std::nullopt, "unix:path=/tmp/rt/bus"},
        {"/tmp/rt", "", "unix:path=/tmp/rt/bus"},
        {"/tmp/a b;c=d,e", std::nullopt, "unix:path=/tmp/a%20b%3bc%3dd%2ce/bus"},
        {std::nullopt, std::nullopt, own},
        {"relative", std::nullopt, own},
        {"/tmp/rt", "unix:path=/run/desktop/bus,guid=0f", std::nullopt},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.runtime.value_or("(no runtime folder)") + " / " + setting.address.value_or("(unset)"));
        const Variable runtime("XDG_RUNTIME_DIR", setting.runtime);
        EXPECT_EQ(busAddressInPlaceOf(setting.address ? setting.address->c_str() : nullptr), setting.expected);
    }
}

std::atomic<int> g_children{0};
void countChild(int) { g_children.fetch_add(1); }

TEST(SessionBus, SdlsAudioStartForksNothingWithoutABus)
{
    ScratchDir runtime;
    const Variable folder("XDG_RUNTIME_DIR", runtime.path());
    const Variable address("DBUS_SESSION_BUS_ADDRESS", busAddressInPlaceOf(nullptr));
    const Variable driver("SDL_AUDIODRIVER", std::string("dummy"));
    // libdbus launches a bus only for an X display; none need answer, the helper is forked all the same.
    const Variable display("DISPLAY", std::string(":97"));
    struct sigaction counting{};
    counting.sa_handler = &countChild;
    struct sigaction previous{};
    ASSERT_EQ(::sigaction(SIGCHLD, &counting, &previous), 0);
    {
        EngineConfig config;
        config.output = OutputKind::System;
        AudioEngine engine(config);
        EngineProbe probe(engine);
        probe.waitIdle();  // SDL's audio is initialised and its device open
        EXPECT_EQ(probe.outputName(), "dummy");
    }
    ::sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_EQ(g_children.load(), 0);  // libdbus's bus launcher is a child that ends before the open returns
}

}  // namespace
}  // namespace media::testing
