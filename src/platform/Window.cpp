/*
 * Places the window, undoes maximising and records its children in the order they arrive. The
 * first-paint callback and the undoing of a window state are both queued, so they run from the
 * event loop and not inside the event that caused them. The child list is kept by child events and
 * filtered only when elements() is called.
 */
#include "platform/Window.h"

#include "platform/Accessible.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace platform {

QPoint placeInArea(const QRect& area, const QSize& frame)
{
    // For an area 1000 by 800 at the origin, a frame 600 by 900 gets left 200, centred, and top 0,
    // the area's own edge.
    QRect centred({}, frame);
    centred.moveCenter(area.center());
    return {frame.width() <= area.width() ? centred.left() : area.left(),
            frame.height() <= area.height() ? centred.top() : area.top()};
}

Window::Window(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    installAccessibleInterfaces();
    setAutoFillBackground(true);
}

void Window::setClientSizeTwips(int width, int height) { setFixedSize(px(width), px(height)); }

void Window::setBackground(std::uint32_t colour)
{
    m_background = colour;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, bgr(colour));
    setPalette(pal);
}

void Window::showCentred()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        move(placeInArea(screen->availableGeometry(), frameGeometry().size()));
    }
    show();
}

void Window::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_onFirstPaint) return;
    // The exchange empties the member as the call is queued, so later paints return early and the
    // callback runs once.
    QMetaObject::invokeMethod(this, std::exchange(m_onFirstPaint, {}), Qt::QueuedConnection);
}

void Window::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    constexpr Qt::WindowStates kResized = Qt::WindowMaximized | Qt::WindowFullScreen;
    // The queued setWindowState brings another state change, which ends here because neither flag
    // is left.
    if (!(windowState() & kResized)) return;
    // Undone from the event loop, once the window system has finished the change it is reporting.
    QMetaObject::invokeMethod(
        this, [this, kResized] { setWindowState(windowState() & ~kResized); }, Qt::QueuedConnection);
}

void Window::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    QObject* child = event->child();
    // The child may still be under construction, so only its pointer is stored; the cast to
    // QWidget waits until elements().
    if (event->added() && std::find(m_made.begin(), m_made.end(), child) == m_made.end()) m_made.push_back(child);
    if (event->removed()) m_made.erase(std::remove(m_made.begin(), m_made.end(), child), m_made.end());
}

std::vector<QWidget*> Window::elements() const
{
    std::vector<QWidget*> widgets;
    for (QObject* child : m_made)
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) widgets.push_back(widget);
    return widgets;
}

void Window::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_onClose) m_onClose();
}

}  // namespace platform
