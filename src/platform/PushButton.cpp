#include "platform/PushButton.h"

#include "platform/Accessible.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <deque>

namespace platform {
namespace {

// The style caches each bevel it draws under the palette's cache key, and every screen gives its buttons
// palettes of their own: one kept palette per look makes a reopened screen find the bevels it drew before,
// where fresh keys would fill the pixmap cache to its limit and hold that memory for good.
const QPalette& sharedPalette(const QPalette& palette)
{
    // A few looks are in use at a time; the bound only keeps an unforeseen stream of looks from growing it.
    constexpr std::size_t kKept = 32;
    static std::deque<QPalette> kept;
    for (const QPalette& known : kept)
        if (known.isCopyOf(palette) || known == palette) return known;
    if (kept.size() == kKept) kept.pop_front();
    kept.push_back(palette);
    return kept.back();
}

// The option as drawn, with its palette exchanged for the kept one of the same colours and colour group.
QStyleOptionButton withSharedPalette(const QStyleOptionButton& option)
{
    QStyleOptionButton shared = option;
    shared.palette = sharedPalette(option.palette);
    shared.palette.setCurrentColorGroup(option.palette.currentColorGroup());
    return shared;
}

}  // namespace

void placeTwips(QWidget& widget, const TwipsRect& box) { widget.setGeometry(box.toPixels()); }

PushButton::PushButton(QWidget* parent) : QPushButton(parent)
{
    installAccessibleInterfaces();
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

void paintButton(QPushButton& button, const QStyleOptionButton& option, std::optional<QColor> face)
{
    const QStyleOptionButton drawn = withSharedPalette(option);
    // The steps of the style's own button, so that a face can go in under the caption and the caption can
    // keep its weight on a scaled screen.
    QStylePainter painter(&button);
    if (!face && !paintsAtDevicePixels(painter, button.font())) {
        // The style's own button, pixel for pixel.
        painter.drawControl(QStyle::CE_PushButton, drawn);
        return;
    }
    QStyle* style = button.style();
    painter.drawControl(QStyle::CE_PushButtonBevel, drawn);
    if (face) {
        // The style shades a gradient from the palette's button colour; the design wants the colour itself,
        // inside the style's border, a shade darker while held down as the style does it.
        const bool down = drawn.state & (QStyle::State_Sunken | QStyle::State_On);
        constexpr int border = 2;  // Fusion's outline and the light line inside it
        painter.fillRect(button.rect().adjusted(border, border, -border, -border), down ? face->darker(110) : *face);
    }
    QStyleOptionButton label = drawn;
    const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &drawn, &button);
    paintText(painter, button.font(), contents, [&](const QFont& font, const QRect& box) {
        label.rect = box;
        label.fontMetrics = QFontMetrics(font);
        painter.drawControl(QStyle::CE_PushButtonLabel, label);
    });
    if (!(drawn.state & QStyle::State_HasFocus)) return;
    const QRect frame = style->subElementRect(QStyle::SE_PushButtonFocusRect, &drawn, &button);
    if (face) {
        // The style's focus frame would tint the whole face; after keyboard moves, where the style shows
        // its frame, only its line is drawn, in the colour of the style's focus outline.
        if (!(drawn.state & QStyle::State_KeyboardFocusChange)) return;
        painter.setPen(button.palette().color(QPalette::Highlight).darker(125));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    } else {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(drawn);
        focus.rect = frame;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void PushButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paintButton(*this, option, m_face ? std::optional<QColor>(bgr(*m_face)) : std::nullopt);
}

}  // namespace platform
