/*
 * Draws a shared picture over the widget's area and turns mouse and keyboard input into calls of
 * one click handler. Setters store state and schedule a repaint, which reads it later. Mouse
 * presses feed a detector that decides at the release; accepted keys skip it, and both routes end
 * in click().
 */
#include "platform/PictureBox.h"

#include "platform/Accessible.h"
#include "platform/Announcer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

// Starting from a blank picture keeps m_picture non-null, which painting and setPicture rely on.
PictureBox::PictureBox(QWidget* parent) : QWidget(parent), m_picture(Picture::blank())
{
    installAccessibleInterfaces();
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void PictureBox::setGeometryTwips(const TwipsRect& box) { setGeometry(box.toPixels()); }

void PictureBox::setPicture(PictureRef picture)
{
    if (picture == m_picture) return;
    // Compared before the move below empties `picture`, which must not be null.
    const bool renamed = picture->name() != m_picture->name();
    m_picture = std::move(picture);
    update();
    if (renamed) announceNameChange(*this);
}

void PictureBox::click()
{
    if (m_onClick) m_onClick();
}

void PictureBox::setBordered(bool bordered)
{
    m_bordered = bordered;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_bordered) {
        // A thin sunken frame, as a fixed-single border draws it.
        painter.setPen(QColor(96, 96, 96));
        // A one-pixel outline reaches one pixel past its rectangle's size: a 100×50 widget passes
        // 99×49, and the picture gets the inner 98×48.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        m_picture->paint(painter, QRectF(rect().adjusted(1, 1, -1, -1)));
    } else {
        m_picture->paint(painter, QRectF(rect()));
    }
}

void PictureBox::keyPressEvent(QKeyEvent* event)
{
    // Only a screen reader's user picks a picture from the keyboard: by design the keyboard does nothing here.
    const bool activates =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // A held key clicks once; refused keys go on to QWidget.
    if (activates && !event->isAutoRepeat() && clickable() && isVisible() && isEnabled() &&
        assistiveTechnologyActive()) {
        event->accept();
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PictureBox::mousePressEvent(QMouseEvent* event) { m_click.press(event); }

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_click.release(event, rect())) click();
}

}  // namespace platform
