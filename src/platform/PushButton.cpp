#include "platform/PushButton.h"

namespace platform {

void placeTwips(QWidget& widget, const TwipsRect& box) { widget.setGeometry(box.toPixels()); }

PushButton::PushButton(QWidget* parent) : QPushButton(parent)
{
    // Outside a dialog a push button answers Enter only when it is an auto-default button.
    setAutoDefault(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_onClick) m_onClick();
    });
}

void PushButton::setGeometryTwips(const TwipsRect& box) { placeTwips(*this, box); }

void PushButton::setDesignFont(const FontSpec& face) { setFont(designFont(face)); }

void PushButton::setFaceColour(std::optional<std::uint32_t> colour)
{
    m_face = colour;
    QPalette pal = palette();
    if (colour) {
        pal.setColor(QPalette::Button, bgr(*colour));
        // A disabled button keeps the style's greyed caption on its coloured face.
        pal.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
        pal.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
    } else {
        pal = QPalette();
    }
    setPalette(pal);
}

}  // namespace platform
