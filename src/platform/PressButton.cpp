#include "platform/PressButton.h"

#include "platform/Accessible.h"
#include "platform/Announcer.h"
#include "platform/PushButton.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace platform {

PressButton::PressButton(QWidget* parent) : QPushButton(parent)
{
    installAccessibleInterfaces();
    setFocusPolicy(Qt::StrongFocus);
    // Never a default button: Enter anywhere in the window must not reach it.
    setAutoDefault(false);
    setDefault(false);
}

void PressButton::setGeometryTwips(const TwipsRect& box) { setGeometry(box.toPixels()); }

void PressButton::setDesignFont(const FontSpec& face) { setFont(designFont(face)); }

void PressButton::setCaption(const QString& caption)
{
    // Escape '&' so the caption can never become a keyboard mnemonic.
    QString text = caption;
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    setText(text);
}

void PressButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    press();
}

void PressButton::press()
{
    if (m_onPress) m_onPress();
}

void PressButton::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void PressButton::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void PressButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

// Taken and dropped, so that no key on a focused Stop travels on to the window either. Tab never gets
// here: the widget moves the focus before it hands a key on. Only for a screen reader's user, who may have
// no mouse, do Enter and the space bar press it, as a mouse button going down does.
void PressButton::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    const bool activates =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (activates && !event->isAutoRepeat() && isVisible() && isEnabled() && assistiveTechnologyActive()) press();
}
void PressButton::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

bool PressButton::hitButton(const QPoint&) const { return false; }

bool PressButton::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) return true;
    return QPushButton::event(event);
}

void PressButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paintButton(*this, option, std::nullopt);
}

}  // namespace platform
