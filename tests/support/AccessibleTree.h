#pragma once
// What assistive technology meets, read in process: the tree of a window's accessible interfaces written
// out one element a line as the desktop's bridge names them, the press action of an element, and a log
// of the change events the elements send.

#include "platform/ReaderStatus.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QObject>
#include <QString>
#include <QStringList>
// Qt's own accessibility tests switch the platform's accessibility on through its private interface;
// no public call does it, and without it Qt hands no event to an update handler.
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <map>
#include <utility>
#include <vector>

namespace accessible {

// The bridge's name for each role the game's elements have; any other role reads as "?" and so fails a
// comparison with a tree written by the bridge.
inline QString roleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Window: return QStringLiteral("frame");
    case QAccessible::StaticText: return QStringLiteral("label");
    case QAccessible::Link: return QStringLiteral("link");
    case QAccessible::Graphic: return QStringLiteral("image");
    case QAccessible::Button: return QStringLiteral("push button");
    case QAccessible::Notification: return QStringLiteral("notification");
    default: return QStringLiteral("?%1").arg(static_cast<int>(role));
    }
}

// One element: `role 'name'`, then ` (description)` and ` [action, ...]` where it has them, and `{hidden}`
// where a reader passes it by (hidden, or out of sight: not "showing" to the desktop's bridge).
inline QString lineOf(QAccessibleInterface& element)
{
    QString line = roleName(element.role()) + QStringLiteral(" '") + element.text(QAccessible::Name) + u'\'';
    const QString description = element.text(QAccessible::Description);
    if (!description.isEmpty()) line += QStringLiteral(" (") + description + u')';
    if (QAccessibleActionInterface* actions = element.actionInterface(); actions && !actions->actionNames().isEmpty())
        line += QStringLiteral(" [") + actions->actionNames().join(QStringLiteral(", ")) + u']';
    if (element.state().invisible || element.state().offscreen) line += QStringLiteral(" {hidden}");
    return line;
}

// The tree under `root`, two spaces of indent a level, one line an element.
inline void writeTree(QAccessibleInterface& root, QStringList& lines, int depth = 0)
{
    lines << QString(depth * 2, u' ') + lineOf(root);
    for (int i = 0; i < root.childCount(); ++i)
        if (QAccessibleInterface* child = root.child(i)) writeTree(*child, lines, depth + 1);
}

inline QString treeOf(QObject* window)
{
    QStringList lines;
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window)) writeTree(*root, lines);
    return lines.join(u'\n') + u'\n';
}

inline QAccessibleInterface* of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// Runs the element's press action, as a screen reader's "activate" does.
inline void press(QObject* element)
{
    QAccessibleInterface* iface = of(element);
    if (iface && iface->actionInterface())
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

inline QStringList actionsOf(QObject* element)
{
    QAccessibleInterface* iface = of(element);
    return iface && iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList();
}

// The platform's accessibility, which a bridge switches on when a screen reader listens.
inline QPlatformAccessibility* platformAccessibility()
{
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

// A status source that says what a test sets; installed while it lives.
class ReaderStatusAs final : public platform::ReaderStatusSource {
public:
    explicit ReaderStatusAs(platform::ReaderStatus status) : m_status(status)
    {
        m_previous = platform::installReaderStatusSource(this);
    }
    ReaderStatusAs(const ReaderStatusAs&) = delete;
    ReaderStatusAs& operator=(const ReaderStatusAs&) = delete;
    ~ReaderStatusAs() override { platform::installReaderStatusSource(m_previous); }
    platform::ReaderStatus readerStatus() const override { return m_status; }
    void set(platform::ReaderStatus status) { m_status = status; }

private:
    platform::ReaderStatus m_status;
    platform::ReaderStatusSource* m_previous = nullptr;
};

// Switches accessibility on as a bridge would when a screen reader asks for it on the bus, and records every
// event sent while it lives.
class EventLog {
public:
    struct Entry {
        QObject* object;
        QAccessible::Event type;
        QString name;  // the element's name when the event was sent
    };

    EventLog()
    {
        s_log = this;
        m_wasActive = QAccessible::isActive();
        m_previous = QAccessible::installUpdateHandler(&EventLog::record);
        if (QPlatformAccessibility* platform = platformAccessibility()) platform->setActive(true);
    }
    bool active() const { return QAccessible::isActive(); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;
    ~EventLog()
    {
        QAccessible::installUpdateHandler(m_previous);
        if (QPlatformAccessibility* platform = platformAccessibility()) platform->setActive(m_wasActive);
        s_log = nullptr;
    }

    const std::vector<Entry>& entries() const { return m_entries; }
    // What the bus says while the log lives: a screen reader asked for accessibility.
    ReaderStatusAs& reader() { return m_reader; }
    void clear() { m_entries.clear(); }
    int count(QObject* object, QAccessible::Event type) const
    {
        int n = 0;
        for (const Entry& e : m_entries) n += e.object == object && e.type == type;
        return n;
    }
    // The names announced (name-changed events), in order, of the objects given a label in `labels`.
    std::vector<std::pair<QString, QString>> announced(const std::map<QObject*, QString>& labels) const
    {
        std::vector<std::pair<QString, QString>> out;
        for (const Entry& e : m_entries) {
            if (e.type != QAccessible::NameChanged) continue;
            if (const auto found = labels.find(e.object); found != labels.end())
                out.emplace_back(found->second, e.name);
        }
        return out;
    }

private:
    static void record(QAccessibleEvent* event)
    {
        if (!s_log) return;
        QAccessibleInterface* iface = event->accessibleInterface();
        s_log->m_entries.push_back(
            {event->object(), event->type(), iface ? iface->text(QAccessible::Name) : QString()});
    }

    static inline EventLog* s_log = nullptr;
    std::vector<Entry> m_entries;
    QAccessible::UpdateHandler m_previous = nullptr;
    bool m_wasActive = false;
    ReaderStatusAs m_reader{{.screenReaderEnabled = true, .isEnabled = true}};
};

}  // namespace accessible
