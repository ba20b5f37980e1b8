#include "platform/Accessible.h"

#include "platform/Announcer.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/PressButton.h"
#include "platform/PushButton.h"
#include "platform/Window.h"

#include <QAccessibleWidget>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// A caption as it reads: a mnemonic's '&' left out, "&&" a plain '&'.
QString withoutMnemonic(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The character after an '&' is copied without being looked at, so "&Start && go" reads
        // "Start & go"; a lone '&' at the end is dropped.
        if (caption[i] == QLatin1Char('&')) {
            if (++i == caption.size()) break;
        }
        text += caption[i];
    }
    return text;
}

// Whether the mouse could act on the element now: an action of assistive technology does nothing where a
// click could not reach (a hidden hand picture, the start button during a round).
bool reachable(const QWidget& element) { return element.isVisible() && element.isEnabled(); }

// Assistive technology's name for an element: one set on the widget wins over the element's own.
QString nameOr(const QWidget& element, const QString& own)
{
    return element.accessibleName().isEmpty() ? own : element.accessibleName();
}

// The lines of a label's text laid out as the label draws them, in the label's own coordinates.
class LabelLayout {
public:
    explicit LabelLayout(const Label& label) : m_layout(label.text(), label.font())
    {
        QTextOption option(label.textAlignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(label.wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        qreal y = 0;
        // createLine() returns an invalid line once the text is used up. The width has to be set
        // before the height is read, since it decides how much text the line takes.
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(label.width());
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout.endLayout();
    }

    QRect characterBox(int offset) const
    {
        const QTextLine line = m_layout.lineForTextPosition(offset);
        if (!line.isValid()) return {};
        const qreal left = line.cursorToX(offset);
        const qreal right = line.cursorToX(offset + 1);
        // toAlignedRect() rounds outwards, so a character from x 10.4 to 15.2 gets a box from 10
        // to 16 and loses no edge.
        return QRectF(QPointF(left, line.y()), QPointF(right, line.y() + line.height())).toAlignedRect();
    }

    int offsetAt(QPoint point) const
    {
        // Only the height picks the line. A line includes its top edge but not its bottom one, so
        // a point on a shared edge belongs to the lower line.
        for (int i = 0; i < m_layout.lineCount(); ++i) {
            const QTextLine line = m_layout.lineAt(i);
            if (point.y() >= line.y() && point.y() < line.y() + line.height())
                return line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        }
        return -1;
    }

private:
    QTextLayout m_layout;
};

// A label reads as static text or as a link that can be pressed. Positions of characters come from
// a LabelLayout built anew for each request, so they follow the label's current text, font and
// width with nothing to invalidate.
class AccessibleLabel : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleLabel(Label* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    // Asked at each call, because the role given to the constructor is StaticText even for a link.
    QAccessible::Role role() const override { return label().isLink() ? QAccessible::Link : QAccessible::StaticText; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? nameOr(label(), label().text()) : QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // A credit line parked below the window's edge is shown but out of sight: a reader passes it by.
        if (label().isVisible() && !label().inSight()) state.offscreen = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The text interface is a second base class, so its address differs from that of the
        // object; the cast must happen before the pointer becomes a void*, or the caller would use
        // the wrong one.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QStringList actionNames() const override
    {
        // An enabled link offers the press action alone; a plain or disabled label keeps Qt's
        // generic actions.
        if (!label().isLink() || !label().isEnabled()) return QAccessibleWidget::actionNames();
        return {pressAction()};
    }
    void doAction(const QString& action) override
    {
        if (action != pressAction() || !label().isLink()) return QAccessibleWidget::doAction(action);
        // actionNames() does not look at visibility, so a press can be asked of a hidden link; it
        // ends here without effect.
        if (reachable(label())) label().click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The text, read only: no caret, no selection.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        // The end offset is exclusive: 2 and 5 give the three characters at 2, 3 and 4.
        return label().text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(label().text().size()); }
    QRect characterRect(int offset) const override
    {
        // The offset just past the last character has no box, and with an empty text no offset
        // gets as far as the layout.
        if (offset < 0 || offset >= characterCount()) return {};
        const QRect box = LabelLayout(label()).characterBox(offset);
        // The layout works in the label's coordinates and the caller expects the screen's: with
        // the label's corner at (300, 200), a box at (10, 4) moves to (310, 204).
        return box.isNull() ? QRect() : box.translated(label().mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        // The reverse of characterRect(): the point arrives in screen coordinates, and one above
        // or below the lines gives -1.
        return LabelLayout(label()).offsetAt(label().mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}
    // The whole text is reported as one run without attributes, so a caller that steps from run to
    // run is done after one.
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    // The unchecked cast holds because interfaceFor() makes this adapter only for an object that
    // has Label among its classes.
    Label& label() const { return *static_cast<Label*>(object()); }
};

class AccessiblePicture : public QAccessibleWidget {
public:
    explicit AccessiblePicture(PictureBox* box) : QAccessibleWidget(box, QAccessible::Graphic) {}

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? nameOr(box(), box().picture()->name()) : QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override
    {
        // Read at each call, so the press action comes and goes as the box becomes clickable or is
        // disabled.
        if (!box().clickable() || !box().isEnabled()) return QAccessibleWidget::actionNames();
        return {pressAction()};
    }
    void doAction(const QString& action) override
    {
        if (action != pressAction() || !box().clickable()) return QAccessibleWidget::doAction(action);
        // As with a link, a press on a hidden picture is swallowed and not passed on to the base
        // class.
        if (reachable(box())) box().click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    PictureBox& box() const { return *static_cast<PictureBox*>(object()); }
};

// A push button or a press-only button: its press action clicks the one and presses the other, as the
// mouse does.
class AccessibleButton : public QAccessibleWidget {
public:
    using Press = void (*)(QAbstractButton& button);
    // The two kinds of button differ only in what a press calls, so interfaceFor() passes that in;
    // its lambdas capture nothing and therefore convert to a plain function pointer.
    AccessibleButton(QAbstractButton* button, Press press)
        : QAccessibleWidget(button, QAccessible::Button),
          m_press(press)
    {}

    QString text(QAccessible::Text kind) const override
    {
        // Only the caption loses its mnemonic mark; a name set on the widget is used as it stands.
        return kind == QAccessible::Name ? nameOr(button(), withoutMnemonic(button().text()))
                                         : QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (button().isDown()) state.pressed = true;
        return state;
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Unlike a link or a clickable picture, a button keeps Qt's generic actions, with the
        // press put ahead of them.
        if (button().isEnabled()) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& action) override
    {
        if (action != pressAction()) return QAccessibleWidget::doAction(action);
        if (reachable(button())) m_press(button());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAbstractButton& button() const { return *static_cast<QAbstractButton*>(object()); }
    Press m_press;
};

// A window's elements are read in the order they were made in; what lies at a point is the topmost there.
class AccessibleWindow : public QAccessibleWidget {
public:
    explicit AccessibleWindow(Window* window) : QAccessibleWidget(window, QAccessible::Window) {}

    // childCount(), child() and indexOfChild() all go by elements(), so an index from one fits the
    // others as long as no element is added or removed in between.
    int childCount() const override { return static_cast<int>(frame().elements().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QWidget*> elements = frame().elements();
        if (index < 0 || index >= static_cast<int>(elements.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(elements[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child) return -1;
        const std::vector<QWidget*> elements = frame().elements();
        // Children are matched by their widget, not by the address of their interface; a widget
        // that is not among the elements gives -1.
        const auto found = std::find(elements.begin(), elements.end(), child->object());
        return found == elements.end() ? -1 : static_cast<int>(found - elements.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // childAt() finds the innermost widget, which may sit inside an element, so the loop
        // climbs until it reaches a direct child of the window. Where no child lies at the point,
        // the result is null.
        QWidget* at = frame().childAt(frame().mapFromGlobal(QPoint(x, y)));
        while (at && at->parentWidget() != &frame()) at = at->parentWidget();
        return at ? QAccessible::queryAccessibleInterface(at) : nullptr;
    }

private:
    Window& frame() const { return *static_cast<Window*>(object()); }
};

// Where announcements are made: a notification named by the last text announced.
class AccessibleNotice : public QAccessibleWidget {
public:
    explicit AccessibleNotice(Notice* notice) : QAccessibleWidget(notice, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? static_cast<Notice*>(object())->text() : QAccessibleWidget::text(kind);
    }
};

// The cast relies on Qt passing only names from the object's own class chain. Each Element needs
// its own Q_OBJECT: without it, staticMetaObject would be the base class's and match that name
// instead.
template <typename Element>
Element* exactly(const QString& className, QObject* object)
{
    return className == QLatin1String(Element::staticMetaObject.className()) ? static_cast<Element*>(object) : nullptr;
}

// Qt asks with each class name of the object's, the most derived first.
QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType()) return nullptr;
    if (auto* label = exactly<Label>(className, object)) return new AccessibleLabel(label);
    if (auto* box = exactly<PictureBox>(className, object)) return new AccessiblePicture(box);
    if (auto* button = exactly<PushButton>(className, object))
        return new AccessibleButton(button, [](QAbstractButton& b) { b.click(); });
    if (auto* button = exactly<PressButton>(className, object))
        return new AccessibleButton(button, [](QAbstractButton& b) { static_cast<PressButton&>(b).press(); });
    if (auto* window = exactly<Window>(className, object)) return new AccessibleWindow(window);
    if (auto* notice = exactly<Notice>(className, object)) return new AccessibleNotice(notice);
    return nullptr;
}

}  // namespace

void installAccessibleInterfaces()
{
    // A local static is initialized once, even when threads arrive together, so the factory is
    // registered a single time however many elements are built.
    static const bool installed = [] {
        QAccessible::installFactory(&interfaceFor);
        return true;
    }();
    (void)installed;
}

// As Qt's own widgets do, the events go out whether or not a bridge is active: Qt drops them where none
// listens, and a test's update handler sees them on a platform without a bridge.
void announceNameChange(QWidget& element)
{
    QAccessibleEvent event(&element, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void announceTextChange(QWidget& element, const QString& removed, const QString& inserted)
{
    // Position 0 with both full texts describes a replacement of everything: going from "10" to
    // "20" removes "10" and inserts "20" at the start.
    QAccessibleTextUpdateEvent event(&element, 0, removed, inserted);
    QAccessible::updateAccessibility(&event);
    // The text event says nothing about the name, so listeners that follow names alone need this
    // second one.
    announceNameChange(element);
}

void renewForReaders(QWidget& element)
{
    if (!QAccessible::isActive() || !element.isHidden()) return;
    QAccessibleInterface* old = QAccessible::queryAccessibleInterface(&element);
    if (!old) return;
    QAccessibleEvent gone(&element, QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&gone);
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    // Made now, before another element's, so its id is one no other element has had.
    QAccessibleEvent made(&element, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&made);
}

void announceSightChange(QWidget& element)
{
    // A flag set here means that this part of the state changed, not that it is now on. Listeners
    // get the new value from state(), so the element must already be in its new place when this is
    // called.
    QAccessible::State changed;
    changed.offscreen = true;
    QAccessibleStateChangeEvent event(&element, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace platform
