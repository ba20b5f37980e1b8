#include "platform/Fonts.h"

#include "platform/Units.h"

namespace platform {

void installFontSubstitutions()
{
    // IPAPGothic has no bold face, so Qt emboldens its glyphs itself, but by default only below 64 pixels:
    // the 48-pt score figures would draw in regular weight beside 37-pixel bold names. Lifting that limit
    // gives every size the same FreeType emboldening. Read whenever a font engine is made, so it must be
    // set before the first large one.
    qputenv("QT_NO_SYNTHESIZED_BOLD_LIMIT", "1");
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
