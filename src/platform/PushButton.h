#pragma once
// A push button placed in twips, with an optional coloured face. It is clicked by the mouse, and by Enter
// or the space bar while it has the keyboard focus. A coloured face is filled with exactly its colour inside
// the style's border; without one the button is the style's own. Assistive technology's press action
// clicks it, but only while it is shown and enabled, as for the mouse.

#include "platform/Fonts.h"
#include "platform/Units.h"

#include <QPushButton>
#include <QStyleOptionButton>

#include <functional>
#include <optional>

namespace platform {

class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(QWidget* parent = nullptr);

    void setGeometryTwips(const TwipsRect& box);
    void setDesignFont(const FontSpec& face);
    void setFaceColour(std::optional<std::uint32_t> colour);
    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<std::uint32_t> m_face;
    std::function<void()> m_onClick;
};

// Paints a button as the style does, with its face filled in `face` when one is given, and its caption as
// heavy on a scaled screen as on an unscaled one.
void paintButton(QPushButton& button, const QStyleOptionButton& option, std::optional<QColor> face);

// Places a widget at a box given in twips.
void placeTwips(QWidget& widget, const TwipsRect& box);

}  // namespace platform
