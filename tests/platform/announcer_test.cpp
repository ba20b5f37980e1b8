// How the game's announcements reach a screen reader on this Qt: as Qt's announcement event where Qt has one
// (6.8 and later), else as a notification element hidden, renamed and shown again, which Orca speaks as it
// shows; and none of it, not even the element, before the first announcement.

#include "AccessibleTree.h"

#include "platform/Announcer.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <set>

namespace {

using accessible::EventLog;
using platform::Urgency;

class Announcers : public ::testing::Test {
protected:
    Announcers()
    {
        window.resize(200, 100);
        window.show();
    }
    platform::Window window;
};

TEST_F(Announcers, TheNoticeIsHiddenRenamedAndShownAgainForEveryAnnouncement)
{
    platform::NoticeAnnouncer announcer(window);
    EXPECT_EQ(announcer.notice(), nullptr) << "no element before the first announcement";
    EXPECT_EQ(window.elements().size(), 0u);
    EventLog log;
    // Each showing is of an interface met afresh, so a reader reads the name anew whatever it kept.
    std::set<QAccessible::Id> ids;
    for (const char* text : {"じゃん", "じゃん", "け ん"}) {
        announcer.announce(QString::fromUtf8(text), Urgency::Polite);  // the same text is news again
        EXPECT_TRUE(ids.insert(QAccessible::uniqueId(accessible::of(announcer.notice()))).second) << text;
    }
    platform::Notice* notice = announcer.notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(window.elements(), std::vector<QWidget*>{notice});
    QAccessibleInterface* read = accessible::of(notice);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::Notification);
    EXPECT_EQ(read->text(QAccessible::Name), "け ん");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->size(), QSize(0, 0)) << "never seen";
    EXPECT_EQ(notice->focusPolicy(), Qt::NoFocus);

    // What the bridge is given, in order: the showing goes off, the name changes, the showing comes on with it.
    std::vector<std::pair<QAccessible::Event, QString>> events;
    for (const EventLog::Entry& e : log.entries())
        if (e.object == notice && e.type != QAccessible::ObjectCreated && e.type != QAccessible::ObjectDestroyed &&
            e.type != QAccessible::ParentChanged)
            events.emplace_back(e.type, e.name);
    const std::vector<std::pair<QAccessible::Event, QString>> expected{
        {QAccessible::NameChanged, "じゃん"},  // the first, made hidden
        {QAccessible::ObjectShow, "じゃん"},  {QAccessible::ObjectHide, "じゃん"}, {QAccessible::ObjectShow, "じゃん"},
        {QAccessible::ObjectHide, "じゃん"},  {QAccessible::NameChanged, "け ん"}, {QAccessible::ObjectShow, "け ん"},
    };
    EXPECT_EQ(events, expected);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
QString s_message;
QAccessible::AnnouncementPoliteness s_politeness{};
int s_announcements = 0;

TEST_F(Announcers, AnAnnouncementEventComesFromTheWindowPoliteOrAssertive)
{
    platform::EventAnnouncer announcer(window);
    EventLog log;
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->type() != QAccessible::Announcement) return;
        auto* announcement = static_cast<QAccessibleAnnouncementEvent*>(event);
        s_message = announcement->message();
        s_politeness = announcement->politeness();
        ++s_announcements;
    });
    announcer.announce(QStringLiteral("ノーマルモード"), Urgency::Polite);
    EXPECT_EQ(s_message, "ノーマルモード");
    EXPECT_EQ(s_politeness, QAccessible::AnnouncementPoliteness::Polite);
    announcer.announce(QStringLiteral("私の勝ち"), Urgency::Assertive);
    EXPECT_EQ(s_message, "私の勝ち");
    EXPECT_EQ(s_politeness, QAccessible::AnnouncementPoliteness::Assertive);
    EXPECT_EQ(s_announcements, 2);
    QAccessible::installUpdateHandler(previous);
    EXPECT_TRUE(window.elements().empty()) << "no element is made for an event";
}
#endif

TEST_F(Announcers, ThisBuildsAnnouncerIsTheOneItsQtCalls)
{
    const std::unique_ptr<platform::Announcer> made = platform::makeAnnouncer(window);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    EXPECT_NE(dynamic_cast<platform::EventAnnouncer*>(made.get()), nullptr);
#else
    EXPECT_NE(dynamic_cast<platform::NoticeAnnouncer*>(made.get()), nullptr);
#endif
    EXPECT_TRUE(window.elements().empty()) << "nothing is made before an announcement";
}

}  // namespace
