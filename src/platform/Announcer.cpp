#include "platform/Announcer.h"

#include "platform/Accessible.h"
#include "platform/ReaderStatus.h"

#include <QAccessible>

namespace platform {
namespace {

Announcer* s_installed = nullptr;

class HandedOn final : public Announcer {
public:
    explicit HandedOn(Announcer& to) : m_to(to) {}
    void announce(const QString& text, Urgency urgency) override { m_to.announce(text, urgency); }

private:
    Announcer& m_to;
};

}  // namespace

bool assistiveTechnologyActive()
{
    return readerListening(QAccessible::isActive(), currentReaderStatus(), accessibilityForced());
}

Notice::Notice(QWidget* parent) : QWidget(parent)
{
    installAccessibleInterfaces();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Notice::setText(const QString& text)
{
    if (text == m_text) return;
    m_text = text;
    announceNameChange(*this);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
void EventAnnouncer::announce(const QString& text, Urgency urgency)
{
    QAccessibleAnnouncementEvent event(&m_window, text);
    event.setPoliteness(urgency == Urgency::Assertive ? QAccessible::AnnouncementPoliteness::Assertive
                                                      : QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
}
#endif

void NoticeAnnouncer::announce(const QString& text, Urgency)
{
    if (!m_notice) m_notice = new Notice(&m_window);
    // Hidden first, so the name changes out of sight and the show that follows is news even for the same text.
    m_notice->hide();
    m_notice->setText(text);
    // Met afresh at every showing, so a reader reads its name anew whatever it kept of the last.
    renewForReaders(*m_notice);
    m_notice->show();
}

std::unique_ptr<Announcer> makeAnnouncer(QWidget& window)
{
    if (s_installed) return std::make_unique<HandedOn>(*s_installed);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    return std::make_unique<EventAnnouncer>(window);
#else
    return std::make_unique<NoticeAnnouncer>(window);
#endif
}

Announcer* installAnnouncer(Announcer* announcer)
{
    Announcer* previous = s_installed;
    s_installed = announcer;
    return previous;
}

}  // namespace platform
