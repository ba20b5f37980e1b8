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
    // What the score board's labels come to say besides their design texts: the scores up to the winning
    // one, and either result.
    QString scores;
    for (int score = 1; score <= round::kWinningScore; ++score) scores += QString::number(score);
    for (const LevelRow& row : levels()) {
        const GameDesign& d = gameDesign(row.level);
        drawText(painter, d.gourei0.font, d.gourei0.text + joined(texts::kCalls));
        for (const auto& label : d.ten)
            if (label) drawText(painter, label->font, label->text + scores + joined(texts::kResults));
        if (const auto& mode = d.ten[kModeLabel]) drawText(painter, mode->font, joined(texts::kModeNames));
        for (const LabelDesign& line : d.endme) drawText(painter, line.font, line.text);
        for (const ButtonDesign* b : {&d.go, &d.teisi, &d.teisi2, &d.command1, &d.command2})
            drawText(painter, b->font, b->text);
        for (const PictureDesign& p : d.youso) drawPicture(painter, p.art, p.box);
        for (Art art : {Art::RockUp, Art::ScissorsUp, Art::PaperUp}) drawPicture(painter, art, d.deme.box, 1);
        for (Art art : {Art::PaperDown, Art::RockDown, Art::ScissorsDown}) drawPicture(painter, art, d.deme2.box, 1);
        drawPicture(painter, d.katip.art, d.katip.box);
        if (d.watasi) drawPicture(painter, d.watasi->art, d.watasi->box);
    }
    return true;
}

}  // namespace game::screens
