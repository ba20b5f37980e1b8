#include "platform/PushButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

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

namespace platform {

void PushButton::paintEvent(QPaintEvent* event)
{
    if (!m_face) {
        QPushButton::paintEvent(event);
        return;
    }
    // The style shades a gradient from the palette's button colour; the design wants the colour itself. So
    // the style draws its border and focus outline, the face inside them gets the plain colour (a shade
    // darker while held down, as the style does), and the style draws the caption on top.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    const bool down = option.state & (QStyle::State_Sunken | QStyle::State_On);
    const QColor face = bgr(*m_face);
    painter.fillRect(faceRect(), down ? face.darker(110) : face);
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
    // The style's focus frame would tint the whole face; after keyboard moves, where the style shows its
    // frame, only its line is drawn, in the colour of the style's focus outline.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange)) {
        const QRect frame = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.setPen(palette().color(QPalette::Highlight).darker(125));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
}

QRect PushButton::faceRect() const { return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder); }

}  // namespace platform
