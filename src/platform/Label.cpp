#include "platform/Label.h"

#include "platform/Accessible.h"

#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace platform {
namespace {

// What a text measures in a font sized in pixels (as every design font is), kept: every screen lays out the
// same texts in the same fonts each time it is built, and each measure shapes the whole text again. A font
// sized in points measures by the screen's resolution too, so it is measured each time. Bounded, and never
// freed, so that no font is destroyed after the application at exit. Thread-safety: the GUI thread only.
class KeptMeasures {
public:
    // `measure` gives the figure asked for of `text` in `font`, told apart from the others of the same text
    // by `what` (a wrapping width, or a negative number for a measure of no width) and `flags`.
    template <typename Measure>
    static int get(const QFont& font, const QString& text, int what, int flags, const Measure& measure)
    {
        if (font.pixelSize() <= 0) return measure();
        static auto* const kept = new QHash<QString, std::vector<Kept>>();
        static std::size_t count = 0;
        if (const auto found = kept->constFind(text); found != kept->cend())
            for (const Kept& k : *found)
                if (k.what == what && k.flags == flags && k.font == font) return k.value;
        if (count >= kLimit) {
            kept->clear();
            count = 0;
        }
        const int value = measure();
        (*kept)[text].push_back({font, what, flags, value});
        ++count;
        return value;
    }

private:
    static constexpr std::size_t kLimit = 2048;
    struct Kept {
        QFont font;
        int what;
        int flags;
        int value;
    };
};

constexpr int kAdvance = -1;
constexpr int kLineHeight = -2;

}  // namespace

Label::Label(QWidget* parent) : QWidget(parent)
{
    installAccessibleInterfaces();
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void Label::setGeometryTwips(const TwipsRect& box)
{
    m_box = box;
    relayout();
}

void Label::setSizing(Sizing sizing)
{
    m_sizing = sizing;
    relayout();
}

void Label::setWordWrap(bool wrap)
{
    m_wrap = wrap;
    update();
}

void Label::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void Label::setDesignFont(const FontSpec& face)
{
    setFont(designFont(face));
    relayout();
}

void Label::setColour(std::uint32_t colour)
{
    if (colour == m_colour) return;
    m_colour = colour;
    update();
}

void Label::setText(const QString& text)
{
    if (text == m_text) return;
    const QString before = std::exchange(m_text, text);
    relayout();
    update();
    // Told before the change notification runs, so a result that the new score brings is read after it.
    announceTextChange(*this, before, m_text);
    if (inSight()) m_presented = m_text;
    if (m_onChanged) m_onChanged();
}

void Label::click()
{
    if (m_onClick) m_onClick();
}

bool Label::inSightAt(const QRect& box) const
{
    const QWidget* window = parentWidget();
    if (!window) return true;
    return box.left() < window->width() && box.left() + box.width() > 0 && box.top() < window->height() &&
           box.top() + box.height() > 0;
}

bool Label::inSight() const { return isVisible() && inSightAt(geometry()); }

void Label::setVisible(bool visible)
{
    // Shown on its own, in a window already on screen; the window's own showing is read as the window.
    const bool appearing = visible && isHidden() && window() != this && window()->isVisible();
    QWidget::setVisible(visible);
    if (appearing) presentIfNew();
}

void Label::presentIfNew()
{
    if (m_text == m_presented || !inSight()) return;
    m_presented = m_text;
    announceNameChange(*this);
}

void Label::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!isVisible()) return;
    const bool was = inSightAt(QRect(event->oldPos(), size()));
    const bool now = inSightAt(geometry());
    if (was == now) return;
    announceSightChange(*this);
    if (now) presentIfNew();
}

void Label::setTopTwips(int top)
{
    m_box.top = top;
    move(px(m_left), px(top));
}

void Label::relayout()
{
    const QFont& f = font();
    const auto advance = [&](const QString& text) {
        return KeptMeasures::get(f, text, kAdvance, 0, [&] { return QFontMetrics(f).horizontalAdvance(text); });
    };
    if (m_sizing == Sizing::Box) {
        m_left = m_box.left;
        m_width = m_box.width;
        m_height = m_box.height;
        if (m_wrap) {
            // Texts such as "ＣＰＵ/強/" wrap after their slashes; where a substitute font is wider than the
            // design's, the box widens about its centre rather than break a piece apart.
            if (m_text.contains(QLatin1Char('/'))) {
                int widest = 0;
                for (const QString& piece : m_text.split(QLatin1Char('/'), Qt::SkipEmptyParts))
                    widest = std::max(widest, twips(advance(piece + QLatin1Char('/')) + 1));
                if (widest > m_width) {
                    m_left -= (widest - m_width) / 2;
                    m_width = widest;
                }
            }
            // A substitute font may need a little more height than the design's; never cut a wrapped line.
            const int wrapAt = px(m_width);
            const int flags = Qt::TextWordWrap | int(m_alignment);
            const int needed = KeptMeasures::get(f, m_text, wrapAt, flags, [&] {
                return QFontMetrics(f).boundingRect(QRect(0, 0, wrapAt, 1 << 16), flags, m_text).height();
            });
            m_height = std::max(m_height, twips(needed));
        }
    } else {
        m_width = twips(advance(m_text));
        m_height = twips(KeptMeasures::get(f, QString(), kLineHeight, 0, [&] { return QFontMetrics(f).height(); }));
        m_left = m_sizing == Sizing::ToTextKeepCentre ? m_box.left + (m_box.width - m_width) / 2 : m_box.left;
    }
    setGeometry(px(m_left), px(m_box.top), px(m_width), px(m_height));
}

void Label::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty()) return;
    QPainter painter(this);
    painter.setPen(bgr(m_colour));
    int flags = static_cast<int>(m_alignment);
    if (m_wrap) flags |= Qt::TextWordWrap;
    paintText(painter, font(), rect(), [&](const QFont&, const QRect& box) { painter.drawText(box, flags, m_text); });
}

void Label::mousePressEvent(QMouseEvent* event) { m_click.press(event); }

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_click.release(event, rect())) click();
}

}  // namespace platform
