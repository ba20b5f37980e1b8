#pragma once
// A picture element: shows one picture stretched to its box, optionally framed by a thin border.
// Assistive technology reads it as a graphic named by its picture's name, announced when that changes; one
// that reacts to a click offers a press action that clicks it. It takes no focus and no key, but while
// assistive technology is active a focused one is clicked by Enter or the space bar.

#include "platform/Click.h"
#include "platform/Picture.h"
#include "platform/Units.h"

#include <QWidget>

#include <functional>

namespace platform {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setGeometryTwips(const TwipsRect& box);
    void setPicture(PictureRef picture);
    const PictureRef& picture() const { return m_picture; }
    void setBordered(bool bordered);
    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }
    bool clickable() const { return static_cast<bool>(m_onClick); }
    // What a click on it does.
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PictureRef m_picture;
    bool m_bordered = false;
    ClickDetector m_click;
    std::function<void()> m_onClick;
};

}  // namespace platform
