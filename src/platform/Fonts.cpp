#include "platform/Fonts.h"

#include "platform/Units.h"

namespace platform {

void installFontSubstitutions()
{
    QFont::insertSubstitution(kGothic, QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(kPop, QStringLiteral("Reggae One"));
    QFont::insertSubstitution(kHeavyGothic, QStringLiteral("M PLUS 1"));
}

QFont designFont(const FontSpec& face)
{
    // Asking for the substitute by name renders the same as going through the substitution, and spares
    // the font database a failed lookup of the design name at every new font.
    QFont font(QFont::substitute(face.family));
    font.setPixelSize(pointsToPixels(face.points));
    // The heavy gothic is an ultra-bold face by design; its substitute needs the Black weight asked for.
    if (face.family == kHeavyGothic) font.setWeight(QFont::Black);
    else font.setBold(face.bold);
    font.setItalic(face.italic);
    font.setUnderline(face.underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace platform
