/*
 * Moves the keyboard focus among a set list of widgets by filtering the key presses sent to them.
 * The filter turns a key into a direction, 1 or -1, and step walks the list in that direction to
 * the next member that is not hidden.
 */
#include "platform/FocusRing.h"

#include "platform/Announcer.h"

#include <QKeyEvent>

#include <algorithm>

namespace platform {

FocusRing::FocusRing(std::vector<QWidget*> members, QObject* parent) : QObject(parent), m_members(std::move(members))
{
    for (QWidget* member : m_members) member->installEventFilter(this);
}

void FocusRing::focusFirst()
{
    for (QWidget* member : m_members) {
        if (member->isHidden()) continue;
        // Pictures take no focus by design; a reader's user reaches them with the keyboard.
        for (QWidget* other : m_members) other->setFocusPolicy(Qt::TabFocus);
        member->setFocus(Qt::OtherFocusReason);
        return;
    }
}

void FocusRing::step(QWidget* from, int by)
{
    const auto at = std::find(m_members.begin(), m_members.end(), from);
    if (at == m_members.end()) return;
    const int count = static_cast<int>(m_members.size());
    int index = static_cast<int>(at - m_members.begin());
    for (int tried = 0; tried < count; ++tried) {
        // Adding count keeps the remainder from going negative: with three members, stepping back
        // from 0 gives (0 - 1 + 3) % 3 = 2. The last try comes back to the starting member.
        index = (index + by + count) % count;
        QWidget* next = m_members[static_cast<size_t>(index)];
        if (!next->isHidden()) {
            next->setFocus(by > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !assistiveTechnologyActive()) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Shortcuts with these modifiers pass on to the member untouched.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    int by = 0;
    switch (key->key()) {
    case Qt::Key_Tab: by = (key->modifiers() & Qt::ShiftModifier) ? -1 : 1; break;
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Up: by = -1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: by = 1; break;
    default: return false;
    }
    step(static_cast<QWidget*>(watched), by);
    // Consumed even when no other member is shown, so Qt's own Tab handling cannot move the focus
    // out of the group.
    return true;
}

}  // namespace platform
