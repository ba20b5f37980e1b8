#pragma once
// A push button placed in twips, with an optional coloured face. It is clicked by the mouse, and by Enter
// or the space bar while it has the keyboard focus. A coloured face is filled with exactly its colour inside
// the style's border; without one the button is the style's own.

#include "platform/Fonts.h"
#include "platform/Units.h"

#include <QPushButton>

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
    std::optional<std::uint32_t> faceColour() const { return m_face; }
    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Fusion's border is its outline and a light line inside it, one pixel each.
    static constexpr int kBorder = 2;
    QRect faceRect() const;

    std::optional<std::uint32_t> m_face;
    std::function<void()> m_onClick;
};

// Places a widget at a box given in twips.
void placeTwips(QWidget& widget, const TwipsRect& box);

}  // namespace platform
