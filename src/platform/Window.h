#pragma once
// A top-level window with a fixed client size, minimise and close buttons only, and a background colour.
// The program centres it itself at every showing; a close request is never refused. A request to maximise
// it or make it full screen (a Wayland compositor's own title bar may still offer one) is undone.
// Assistive technology reads it as a frame named by its caption, its elements in the order they were made
// in (one order for every screen made from one table), whatever their stacking.

#include "platform/Units.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <vector>

namespace platform {

// Where a window frame of `frame` size goes in the screen's available `area`: centred on each axis it fits
// on, and against the area's left or top edge on an axis it does not, so the title bar stays reachable.
QPoint placeInArea(const QRect& area, const QSize& frame);

class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);

    void setClientSizeTwips(int width, int height);
    void setBackground(std::uint32_t colour);
    std::uint32_t background() const { return m_background; }
    // Shows the window centred on the screen it would appear on, or, when it is larger than the screen's
    // available area, with its top-left corner inside that area (see placeInArea).
    void showCentred();
    // Runs inside the close request, before the window hides.
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }
    // Runs once, from the event loop, after the window's first paint has been done.
    void setOnFirstPaint(std::function<void()> onFirstPaint) { m_onFirstPaint = std::move(onFirstPaint); }
    // The elements on the window, in the order they were made in.
    std::vector<QWidget*> elements() const;

protected:
    void changeEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onClose;
    std::function<void()> m_onFirstPaint;
    std::uint32_t m_background = 0;
    std::vector<QObject*> m_made;  // the children in the order they came
};

}  // namespace platform
