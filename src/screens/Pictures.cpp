/*
 * Loads the shared pictures once and derives from them the crab pointer and the window icons.
 * Everything goes through pictures(), whose first call does the loading; the pixmap and the two
 * icon sets are likewise made at first use and then kept. Screens therefore share the same picture
 * objects, and forArt() picks one by its Art value.
 */
#include "screens/Pictures.h"

#include "game/Texts.h"

#include <QGuiApplication>

#include <limits>

namespace game::screens {

using platform::Picture;

const PictureSet& pictures()
{
    static const PictureSet set = [] {
        PictureSet s;
        s.rockUp = Picture::fromSvg(QStringLiteral(":/assets/rock.svg"), {286, 348}, texts::kRockName);
        s.scissorsUp = Picture::fromSvg(QStringLiteral(":/assets/scissors.svg"), {195, 350}, texts::kScissorsName);
        s.paperUp = Picture::fromSvg(QStringLiteral(":/assets/paper.svg"), {286, 352}, texts::kPaperName);
        // The turned hands are made from the upright ones, so those must be loaded first.
        s.paperDown = Picture::turnedOf(s.paperUp);
        s.rockDown = Picture::turnedOf(s.rockUp);
        s.scissorsDown = Picture::turnedOf(s.scissorsUp);
        s.cheer = Picture::fromSvg(QStringLiteral(":/assets/cheer.svg"), {350, 284}, texts::kCheerName);
        s.silhouette = Picture::fromSvg(QStringLiteral(":/assets/silhouette.svg"), {93, 95}, texts::kSilhouetteName);
        s.crab = Picture::fromSvg(QStringLiteral(":/assets/crab.svg"), {32, 32}, texts::kCrabName);
        return s;
    }();
    return set;
}

platform::PictureRef PictureSet::forArt(Art art) const
{
    switch (art) {
    case Art::RockUp: return rockUp;
    case Art::ScissorsUp: return scissorsUp;
    case Art::PaperUp: return paperUp;
    case Art::PaperDown: return paperDown;
    case Art::RockDown: return rockDown;
    case Art::ScissorsDown: return scissorsDown;
    case Art::Cheer: return cheer;
    case Art::Silhouette: return silhouette;
    case Art::None: break;
    }
    // Every element without a picture gets one empty picture of its own.
    return Picture::blank(texts::kBlankName);
}

const QPixmap& crabPixmap()
{
    // At the size the build draws it for the title's first paint.
    constexpr int side = TAMAROKU_POINTER_PIXELS;
    // The pixel ratio is read at the first call only, and is 1.0 if no application object exists
    // yet.
    static const QPixmap pixmap = pictures().crab->toPixmap({side, side}, qApp ? qApp->devicePixelRatio() : 1.0);
    return pixmap;
}

// The hot spot is the middle of the crab.
QCursor crabCursor() { return QCursor(crabPixmap(), TAMAROKU_POINTER_PIXELS / 2, TAMAROKU_POINTER_PIXELS / 2); }

const QIcon& windowIcon(IconSizes sizes)
{
    constexpr int kFirstSizesUpTo = 48;
    // Keeps the listed sizes up to and including the limit: with 48, a 48 pixel side is added and
    // a 64 pixel one is not.
    const auto make = [](int upTo) {
        QIcon icon;
        for (int side : {TAMAROKU_ICON_SIZES})
            if (side <= upTo) icon.addPixmap(pictures().crab->toPixmap({side, side}));
        return icon;
    };
    if (sizes == IconSizes::First) {
        // Each set is a static in its own branch, so asking for the first sizes does not draw the
        // large ones.
        static const QIcon first = make(kFirstSizesUpTo);
        return first;
    }
    static const QIcon all = make(std::numeric_limits<int>::max());
    return all;
}

}  // namespace game::screens
