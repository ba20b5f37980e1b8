#pragma once
// A button that acts the moment any mouse button goes down on it. It takes the keyboard focus in its turn
// like any button, but it has no click, swallows every key that reaches it and has no mnemonic, so the
// keyboard can never press it, but for a screen reader's user: while assistive technology is active, Enter and
// the space bar press it. Assistive technology reads it as a push button with a press action that acts
// as a mouse button going down on it.

#include "platform/Fonts.h"
#include "platform/Units.h"

#include <QPushButton>

#include <functional>

namespace platform {

class PressButton : public QPushButton {
    Q_OBJECT
public:
    explicit PressButton(QWidget* parent = nullptr);

    void setGeometryTwips(const TwipsRect& box);
    void setDesignFont(const FontSpec& face);
    void setOnPress(std::function<void()> onPress) { m_onPress = std::move(onPress); }
    void setCaption(const QString& caption);
    // What a mouse button going down on it does.
    void press();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onPress;
};

}  // namespace platform
