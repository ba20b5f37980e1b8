#pragma once
// The program's pictures, loaded once and shared by every screen, so a picture's identity tells which
// slot it came from.

#include "platform/Picture.h"
#include "screens/Design.h"

#include <QCursor>

namespace game::screens {

// What each picture shows, as assistive technology reads it: a hand by the name the game calls it, either
// side's alike; "なし" for an empty display.
inline const QString kRockName = QStringLiteral("グー");
inline const QString kScissorsName = QStringLiteral("チョキ");
inline const QString kPaperName = QStringLiteral("パー");
inline const QString kCheerName = QStringLiteral("応援");
inline const QString kSilhouetteName = QStringLiteral("シルエット");
inline const QString kCrabName = QStringLiteral("カニ");
inline const QString kBlankName = QStringLiteral("なし");

struct PictureSet {
    platform::PictureRef rockUp, scissorsUp, paperUp;
    platform::PictureRef paperDown, rockDown, scissorsDown;
    platform::PictureRef cheer, silhouette, crab;

    platform::PictureRef forArt(Art art) const;
};

const PictureSet& pictures();
// The crab at pointer size: the title's icon, and the pointer over its buttons and readme link.
const QPixmap& crabPixmap();
QCursor crabCursor();

}  // namespace game::screens
