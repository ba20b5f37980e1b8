#include "platform/Fonts.h"

#include "platform/Units.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>

#include <cmath>
#include <utility>
#include <vector>

namespace platform {

void installFontSubstitutions()
{
    QFont::insertSubstitution(kGothic, QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(kPop, QStringLiteral("Reggae One"));
    QFont::insertSubstitution(kHeavyGothic, QStringLiteral("M PLUS 1"));
}

namespace {

QFont makeDesignFont(const FontSpec& face)
{
    // Asking for the substitute by name renders the same as going through the substitution, and spares
    // the font database a failed lookup of the design name at every new font.
    QFont font(QFont::substitute(face.family));
    font.setPixelSize(pointsToPixels(face.points));
    // The heavy gothic is an ultra-bold face by design; its substitute needs the Black weight asked for.
    if (face.family == kHeavyGothic)
        font.setWeight(QFont::Black);
    else
        font.setBold(face.bold);
    font.setItalic(face.italic);
    font.setUnderline(face.underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

bool sameFace(const FontSpec& a, const FontSpec& b)
{
    return a.points == b.points && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.family == b.family;
}

}  // namespace

QFont designFont(const FontSpec& face)
{
    // Every screen asks for the same dozen faces again each time it is built: each is made once and then
    // shared, as Qt shares a copied font, which also keeps the font engine it found. Never freed, so that
    // none is destroyed after the application at exit.
    static auto* const made = new std::vector<std::pair<FontSpec, QFont>>();
    for (const auto& [known, font] : *made)
        if (sameFace(known, face)) return font;
    return made->emplace_back(face, makeDesignFont(face)).second;
}

bool emboldenedByQt(const QFont& font)
{
    if (font.weight() < QFont::Bold) return false;
    const QString family = QFontInfo(font).family();
    for (const QString& style : QFontDatabase::styles(family))
        if (QFontDatabase::weight(family, style) >= font.weight()) return false;
    return true;
}

bool paintsAtDevicePixels(const QPainter& painter, const QFont& font)
{
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    const bool scaled = device.type() <= QTransform::TxScale && scale > 0 && qFuzzyCompare(scale, device.m22()) &&
                        !qFuzzyCompare(scale, qreal(1));
    return scaled && font.pixelSize() > 0 && emboldenedByQt(font);
}

void paintText(QPainter& painter, const QFont& font, const QRect& rect, const TextDraw& draw)
{
    if (!paintsAtDevicePixels(painter, font)) {
        painter.setFont(font);
        draw(font, rect);
        return;
    }
    const qreal scale = painter.deviceTransform().m11();
    QFont sized(font);
    sized.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * scale)));
    auto at = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    painter.save();
    painter.scale(1 / scale, 1 / scale);
    painter.setFont(sized);
    draw(sized, QRect(at(rect.x()), at(rect.y()), at(rect.width()), at(rect.height())));
    painter.restore();
}

}  // namespace platform
