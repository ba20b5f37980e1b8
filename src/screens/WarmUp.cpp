#include "screens/WarmUp.h"

#include "game/Texts.h"
#include "platform/Units.h"
#include "round/Rules.h"
#include "screens/Design.h"
#include "screens/Levels.h"
#include "screens/Pictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstddef>
#include <variant>

namespace game::screens {
namespace {

void drawText(QPainter& painter, const platform::FontSpec& face, const QString& text)
{
    if (text.isEmpty()) return;
    painter.setFont(platform::designFont(face));
    painter.drawText(QRect(0, 0, 1200, 120), Qt::AlignLeft | Qt::AlignTop, text);
}

// `inset` matches the frame a bordered display draws inside its box.
void drawPicture(QPainter& painter, Art art, const platform::TwipsRect& box, int inset = 0)
{
    if (art == Art::None) return;
    const QSize size = box.toPixels().size() - QSize(2 * inset, 2 * inset);
    pictures().forArt(art)->paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
}

// The texts that take turns in one label, drawn in one go.
template <std::size_t N>
QString joined(const std::array<QString, N>& texts)
{
    QString all;
    for (const QString& text : texts) all += text;
    return all;
}

// What a label comes to say later, besides its design text: the calls in turn; on the score board the
// scores up to the winning one and either result, and the mode names in the mode label.
QString laterTexts(ElementRef ref)
{
    if (ref.element == Element::Gourei) return joined(texts::kCalls);
    if (ref.element != Element::Ten) return {};
    QString later;
    for (int score = 1; score <= round::kWinningScore; ++score) later += QString::number(score);
    later += joined(texts::kResults);
    if (ref.index == static_cast<int>(kModeLabel)) later += joined(texts::kModeNames);
    return later;
}

// Draws an element's text in its font, or its picture at its size, as the screen will.
void drawElement(QPainter& painter, const ElementDesign& e)
{
    if (const auto* label = lookOf<LabelDesign>(e))
        drawText(painter, label->font, label->text + laterTexts(refOf(e)));
    else if (const auto* button = lookOf<ButtonDesign>(e))
        drawText(painter, button->font, button->text);
    else if (const auto* picture = lookOf<PictureDesign>(e))
        drawPicture(painter, picture->art, picture->box);
}

}  // namespace

bool warmUpFits(qreal devicePixelRatio)
{
    for (const LevelRow& row : levels()) {
        const GameDesign& d = gameDesign(row.level);
        const QSize pixels = platform::TwipsRect{0, 0, d.widthTwips, d.heightTwips}.toPixels().size();
        if (std::max(pixels.width(), pixels.height()) * devicePixelRatio > kWarmUpMaxDevicePixels) return false;
    }
    return true;
}

bool warmUpGameScreens() { return warmUpGameScreens(qApp ? qApp->devicePixelRatio() : 1.0); }

bool warmUpGameScreens(qreal ratio)
{
    if (!warmUpFits(ratio)) return false;
    // At the screen's scale: pictures are cached, and glyphs rasterised, per device-pixel size.
    QImage scratch(QSize(1200, 240) * ratio, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    for (const LevelRow& row : levels()) {
        const GameDesign& d = gameDesign(row.level);
        for (const ElementDesign& e : d.elements) drawElement(painter, e);
        // The hand displays come to show every hand of their side, inside their frame.
        if (const PictureDesign* deme = d.picture({Element::Deme}))
            for (Art art : {Art::RockUp, Art::ScissorsUp, Art::PaperUp}) drawPicture(painter, art, deme->box, 1);
        if (const PictureDesign* deme2 = d.picture({Element::Deme2}))
            for (Art art : {Art::PaperDown, Art::RockDown, Art::ScissorsDown}) drawPicture(painter, art, deme2->box, 1);
    }
    return true;
}

}  // namespace game::screens
