#include "platform/PressButton.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace platform {

PressButton::PressButton(QWidget* parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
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
    if (m_onPress) m_onPress();
}

void PressButton::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void PressButton::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void PressButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void PressButton::keyPressEvent(QKeyEvent* event) { event->ignore(); }
void PressButton::keyReleaseEvent(QKeyEvent* event) { event->ignore(); }

bool PressButton::hitButton(const QPoint&) const { return false; }

bool PressButton::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) return true;
    return QPushButton::event(event);
}

}  // namespace platform
