#include "platform/Fonts.h"

#include "platform/Units.h"

namespace platform {

void installFontSubstitutions()
{
    QFont::insertSubstitution(kGothic, QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(kPop, QStringLiteral("Reggae One"));
    QFont::insertSubstitution(kHeavyGothic, QStringLiteral("M PLUS 1"));
}

QFont designFont(const FontSpec& spec)
{
    QFont font(spec.family);
    font.setPixelSize(pointsToPixels(spec.points));
    // The heavy gothic is an ultra-bold face by design; its substitute needs the Black weight asked for.
    if (spec.family == kHeavyGothic) font.setWeight(QFont::Black);
    else font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace platform
