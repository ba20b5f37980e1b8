#pragma once
// The design's three font families and their local substitutes.

#include <QFont>
#include <QString>

namespace platform {

inline const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString kPop = QStringLiteral("HG創英角ﾎﾟｯﾌﾟ体");
inline const QString kHeavyGothic = QStringLiteral("HGP創英角ｺﾞｼｯｸUB");

// Maps each design family to the font installed in its place, and has bold drawn bold at every size;
// call before any widget exists.
void installFontSubstitutions();

struct FontSpec {
    QString family;
    double points = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

QFont designFont(const FontSpec& face);

}  // namespace platform
