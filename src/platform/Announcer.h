#pragma once
// What the game tells a screen reader to say now, whatever has the focus. Qt 6.8 has an announcement event
// for it; on older Qt (Debian 12's 6.4) a notification element shown anew with its new text is what a reader
// speaks. Which of the two a build uses is chosen when it is compiled. The notification element is made at the
// first announcement, so a window without assistive technology holds exactly its own elements.

#include <QWidget>

#include <memory>

namespace platform {

// Whether assistive technology (a screen reader, through Qt's accessibility bridge) is listening now: the
// bridge is on and the accessibility bus says a reader asked for it (see ReaderStatus.h). The game keeps its
// design's behaviour exactly while it is not.
bool assistiveTechnologyActive();

enum class Urgency { Polite, Assertive };

class Announcer {
public:
    virtual ~Announcer() = default;
    virtual void announce(const QString& text, Urgency urgency) = 0;
};

// The element the notification announcer shows: of no size and letting the mouse through, so it is never seen;
// read as a notification named by the last text announced.
class Notice : public QWidget {
    Q_OBJECT
public:
    explicit Notice(QWidget* parent);
    const QString& text() const { return m_text; }
    void setText(const QString& text);

private:
    QString m_text;
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// Qt's announcement event, polite or assertive, from the window.
class EventAnnouncer final : public Announcer {
public:
    explicit EventAnnouncer(QWidget& window) : m_window(window) {}
    void announce(const QString& text, Urgency urgency) override;

private:
    QWidget& m_window;
};
#endif

// A notice on the window hidden, given the new text and shown again: a reader (Orca 43) speaks a notification
// as it shows. It has no urgency to give: every notification is spoken as it comes.
class NoticeAnnouncer final : public Announcer {
public:
    explicit NoticeAnnouncer(QWidget& window) : m_window(window) {}
    void announce(const QString& text, Urgency urgency) override;
    // The notice, once the first announcement has made it.
    Notice* notice() const { return m_notice; }

private:
    QWidget& m_window;
    Notice* m_notice = nullptr;  // owned by the window
};

// The announcer this build speaks through on `window`; while one is installed, one that hands its
// announcements to that one instead.
std::unique_ptr<Announcer> makeAnnouncer(QWidget& window);
// For tests: the announcer that announcers made from now on hand their announcements to (nullptr: none);
// returns the one installed before.
Announcer* installAnnouncer(Announcer* announcer);

}  // namespace platform
