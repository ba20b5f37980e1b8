// PULSE_PROP carries the game's icon only while the output opens, behind nothing the user set, and is
// exactly as it was afterwards, so that no program started later inherits the game's name for its sound.

#include "media/StreamIdentity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace media::testing {
namespace {

std::optional<std::string> pulseProp()
{
    const char* value = std::getenv("PULSE_PROP");
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void setPulseProp(const std::optional<std::string>& value)
{
    if (value) {
        ::setenv("PULSE_PROP", value->c_str(), 1);
    } else {
        ::unsetenv("PULSE_PROP");
    }
}

struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string icon;
    std::optional<std::string> during;
};

class StreamIcon : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { m_saved = pulseProp(); }
    void TearDown() override { setPulseProp(m_saved); }

private:
    std::optional<std::string> m_saved;
};

TEST_P(StreamIcon, PutsTheIconFirstAndRestoresTheVariable)
{
    const Case& c = GetParam();
    setPulseProp(c.before);
    {
        const ScopedPulseProperties scope(c.icon);
        EXPECT_EQ(pulseProp(), c.during);
    }
    EXPECT_EQ(pulseProp(), c.before);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, StreamIcon,
    ::testing::Values(
        Case{"Unset", std::nullopt, "org.example.tamaroku", "application.icon_name='org.example.tamaroku'"},
        Case{"Empty", "", "org.example.tamaroku", "application.icon_name='org.example.tamaroku'"},
        // The user's keys come after ours: libpulse keeps the last value of a key.
        Case{"UsersOwn", "application.icon_name='mine' filter.want=echo-cancel", "org.example.tamaroku",
             "application.icon_name='org.example.tamaroku' application.icon_name='mine' filter.want=echo-cancel"},
        // A name that would end the quotes early is left out rather than written half.
        Case{"QuoteInName", "filter.want=echo-cancel", "bad'name", "filter.want=echo-cancel"},
        Case{"NoName", std::nullopt, "", std::nullopt}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace media::testing
