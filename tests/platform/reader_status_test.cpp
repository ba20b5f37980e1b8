// When the game takes a screen reader to listen: Qt's bridge on and the accessibility bus saying a reader
// asked for it (or the user forcing it); the bridge alone, as Qt 6.8 turns it on wherever the bus runs, is
// not enough.

#include "AccessibleTree.h"

#include "platform/Announcer.h"
#include "platform/ReaderStatus.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <optional>

namespace {

using platform::ReaderStatus;

struct Case {
    bool active, screenReader, enabled, alwaysOn, listening;
};
const Case kCases[] = {
    {false, false, false, false, false}, {false, true, true, true, false},  // no bridge: nobody can listen
    {false, true, false, false, false},  {false, false, false, true, false},
    {true, false, false, false, false},  // the bridge alone: Qt 6.8 on any desktop
    {true, true, false, false, true},    // Orca
    {true, false, true, false, true},    // another client that asked for accessibility
    {true, true, true, false, true},     {true, false, false, true, true},  // forced by the user or a test
    {true, true, true, true, true},
};

TEST(ReaderStatus, TheDecisionIsTheBridgeAndAReaderAskingOrTheUserForcing)
{
    for (const Case& c : kCases)
        EXPECT_EQ(platform::readerListening(c.active, ReaderStatus{c.screenReader, c.enabled}, c.alwaysOn), c.listening)
            << "active " << c.active << " screen reader " << c.screenReader << " enabled " << c.enabled << " always on "
            << c.alwaysOn;
}

// The variable, set or not, for one test.
class ForcedAs {
public:
    explicit ForcedAs(const char* value)
    {
        if (qEnvironmentVariableIsSet(kName)) m_before = qgetenv(kName);
        if (value)
            qputenv(kName, value);
        else
            qunsetenv(kName);
    }
    ForcedAs(const ForcedAs&) = delete;
    ForcedAs& operator=(const ForcedAs&) = delete;
    ~ForcedAs()
    {
        if (m_before)
            qputenv(kName, *m_before);
        else
            qunsetenv(kName);
    }

private:
    static constexpr const char* kName = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON";
    std::optional<QByteArray> m_before;
};

TEST(ReaderStatus, OnlyAValueForcesIt)
{
    const std::pair<const char*, bool> values[] = {{nullptr, false}, {"", false}, {"1", true}, {"yes", true}};
    for (const auto& [value, forced] : values) {
        ForcedAs as(value);
        EXPECT_EQ(platform::accessibilityForced(), forced) << (value ? value : "(unset)");
    }
}

TEST(ReaderStatus, TheGameGoesByWhatTheBusSaysNowWithTheBridgeOn)
{
    ForcedAs unforced(nullptr);
    EXPECT_FALSE(platform::assistiveTechnologyActive()) << "no bridge";
    accessible::EventLog log;
    ASSERT_TRUE(log.active());
    EXPECT_TRUE(platform::assistiveTechnologyActive()) << "a reader asked";
    log.reader().set({});
    EXPECT_FALSE(platform::assistiveTechnologyActive()) << "the bridge alone";
    log.reader().set({.screenReaderEnabled = false, .isEnabled = true});
    EXPECT_TRUE(platform::assistiveTechnologyActive());
    log.reader().set({});
    {
        ForcedAs forced("1");
        EXPECT_TRUE(platform::assistiveTechnologyActive()) << "forced";
    }
    EXPECT_FALSE(platform::assistiveTechnologyActive());
}

TEST(ReaderStatus, WithoutAWatchOrASourceNoReaderListens)
{
    // The offscreen platform starts no watch: no reader reads a window nobody sees.
    platform::watchReaderStatus();
    EXPECT_FALSE(platform::currentReaderStatus().screenReaderEnabled);
    EXPECT_FALSE(platform::currentReaderStatus().isEnabled);
}

}  // namespace
