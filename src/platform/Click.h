#pragma once
// A click on an element that is not a button: the left button pressed and released over it.

#include <QMouseEvent>
#include <QRect>

namespace platform {

class ClickDetector {
public:
    void press(const QMouseEvent* event) { m_pressed = event->button() == Qt::LeftButton; }
    // True when this release completes a click inside `area`.
    bool release(const QMouseEvent* event, const QRect& area)
    {
        const bool click = m_pressed && event->button() == Qt::LeftButton && area.contains(event->position().toPoint());
        m_pressed = false;
        return click;
    }

private:
    bool m_pressed = false;
};

}  // namespace platform
