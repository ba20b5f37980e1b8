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
#include <cstddef>
#include <variant>
#include <vector>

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

// What a label comes to say later, besides its design text: the calls in turn; on the score board the
// scores up to the winning one and either result, and the mode names in the mode label.
std::vector<QString> laterTexts(ElementRef ref)
{
    std::vector<QString> later;
    if (ref.element == Element::Gourei) later.assign(texts::kCalls.begin(), texts::kCalls.end());
    if (ref.element != Element::Ten) return later;
    QString scores;
    for (int score = 1; score <= round::kWinningScore; ++score) scores += QString::number(score);
    later.push_back(scores);
    later.insert(later.end(), texts::kResults.begin(), texts::kResults.end());
    if (ref.index == static_cast<int>(kModeLabel))
        later.insert(later.end(), texts::kModeNames.begin(), texts::kModeNames.end());
    return later;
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

WarmUp::WarmUp(qreal devicePixelRatio) : m_ratio(devicePixelRatio)
{
    if (!warmUpFits(devicePixelRatio)) return;
    const auto text = [this](const platform::FontSpec& font, const QString& text) {
        if (!text.isEmpty()) m_pieces.push_back({font, text, Art::None, {}, 0});
    };
    const auto picture = [this](Art art, const platform::TwipsRect& box, int inset) {
        if (art != Art::None) m_pieces.push_back({{}, {}, art, box, inset});
    };
    for (const LevelRow& row : levels()) {
        const GameDesign& d = gameDesign(row.level);
        // Each element's text in its font, and what it comes to say later, or its picture at its size.
        for (const ElementDesign& e : d.elements) {
            if (const auto* label = lookOf<LabelDesign>(e)) {
                text(label->font, label->text);
                for (const QString& later : laterTexts(refOf(e))) text(label->font, later);
            } else if (const auto* button = lookOf<ButtonDesign>(e)) {
                text(button->font, button->text);
            } else if (const auto* shown = lookOf<PictureDesign>(e)) {
                picture(shown->art, shown->box, 0);
            }
        }
        // The hand displays come to show every hand of their side, inside their frame.
        if (const PictureDesign* deme = d.picture({Element::Deme}))
            for (Art art : {Art::RockUp, Art::ScissorsUp, Art::PaperUp}) picture(art, deme->box, 1);
        if (const PictureDesign* deme2 = d.picture({Element::Deme2}))
            for (Art art : {Art::PaperDown, Art::RockDown, Art::ScissorsDown}) picture(art, deme2->box, 1);
    }
}

WarmUp::~WarmUp() = default;

bool WarmUp::step()
{
    if (done()) return false;
    if (!m_painter) {
        // At the screen's scale: pictures are cached, and glyphs rasterised, per device-pixel size.
        m_scratch = std::make_unique<QImage>(QSize(1200, 240) * m_ratio, QImage::Format_ARGB32_Premultiplied);
        m_scratch->setDevicePixelRatio(m_ratio);
        m_scratch->fill(Qt::transparent);
        m_painter = std::make_unique<QPainter>(m_scratch.get());
    }
    const Piece& piece = m_pieces[m_next++];
    if (piece.art == Art::None)
        drawText(*m_painter, piece.font, piece.text);
    else
        drawPicture(*m_painter, piece.art, piece.box, piece.inset);
    if (!done()) return true;
    m_painter.reset();
    m_scratch.reset();
    return false;
}

bool warmUpGameScreens() { return warmUpGameScreens(qApp ? qApp->devicePixelRatio() : 1.0); }

bool warmUpGameScreens(qreal ratio)
{
    if (!warmUpFits(ratio)) return false;
    WarmUp warmUp(ratio);
    while (warmUp.step()) {}
    return true;
}

}  // namespace game::screens
