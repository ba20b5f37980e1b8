#pragma once
// The design's three font families and their local substitutes.

#include <QFont>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;

namespace platform {

inline const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString kPop = QStringLiteral("HG創英角ﾎﾟｯﾌﾟ体");
inline const QString kHeavyGothic = QStringLiteral("HGP創英角ｺﾞｼｯｸUB");

// Maps each design family to the font installed in its place; call before any widget exists.
void installFontSubstitutions();

struct EnvironmentSetting {
    const char* name;
    const char* value;
};

// What Qt's font engine must find in the environment. IPAPGothic has no bold face, so Qt emboldens its
// glyphs itself, but by default only below 64 pixels: the 48-pt score figures would draw in regular
// weight beside 37-pixel bold names. Lifting that limit gives every size the same FreeType emboldening.
// Qt reads it whenever a font engine is made, on any thread: the program sets it before QApplication.
inline constexpr EnvironmentSetting kFontEnvironment[] = {{"QT_NO_SYNTHESIZED_BOLD_LIMIT", "1"}};

struct FontSpec {
    QString family;
    double points = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// The font a design face is drawn in. Thread-safety: the GUI thread only.
QFont designFont(const FontSpec& face);

// Whether Qt emboldens the font itself: bold asked for, and no face of its family as heavy.
bool emboldenedByQt(const QFont& font);

using TextDraw = std::function<void(const QFont& font, const QRect& rect)>;

// Runs `draw` with the font and the rectangle to draw a text in. Qt emboldens by the size a font was asked
// for, so on a scaled screen (1.5x, 2x) such text would get a fraction of its weight: there the painter
// works in device pixels for the call and the font is sized for them.
void paintText(QPainter& painter, const QFont& font, const QRect& rect, const TextDraw& draw);

// Whether paintText draws the font in device pixels on this painter.
bool paintsAtDevicePixels(const QPainter& painter, const QFont& font);

}  // namespace platform
