// PULSE_PROP brings the game's icon and media role to the sound server in front of whatever the user
// put there, so that the user's own keys still win, and leaves out a value it could not quote.

#include "media/StreamIdentity.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace media::testing {
namespace {

struct Case {
    const char* name;
    StreamIdentity identity;
    std::optional<std::string> users;
    std::optional<std::string> expected;
};

const StreamIdentity kGame{"タマロク", "音楽と効果音", "org.example.tamaroku", "game"};
const std::string kOurs = "application.icon_name='org.example.tamaroku' media.role='game'";

class StreamProperties : public ::testing::TestWithParam<Case> {};

TEST_P(StreamProperties, PutOursBeforeTheUsers)
{
    const Case& c = GetParam();
    EXPECT_EQ(pulseProperties(c.identity, c.users ? c.users->c_str() : nullptr), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, StreamProperties,
    ::testing::Values(Case{"Unset", kGame, std::nullopt, kOurs}, Case{"Empty", kGame, "", kOurs},
                      // The user's keys come after ours: libpulse keeps the last value of a key.
                      Case{"UsersOwn", kGame, "application.icon_name='mine' media.role=music filter.want=echo-cancel",
                           kOurs + " application.icon_name='mine' media.role=music filter.want=echo-cancel"},
                      // A value that would end the quotes early is left out rather than written half.
                      Case{"QuoteInIcon",
                           {"a", "b", "bad'name", "game"},
                           "filter.want=echo-cancel",
                           "media.role='game' filter.want=echo-cancel"},
                      Case{"BackslashInRole",
                           {"a", "b", "org.example.tamaroku", "ga\\me"},
                           std::nullopt,
                           "application.icon_name='org.example.tamaroku'"},
                      Case{"NoIconNorRole", {"a", "b", "", ""}, "filter.want=echo-cancel", std::nullopt}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace media::testing
