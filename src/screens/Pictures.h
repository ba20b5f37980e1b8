#pragma once
// The program's pictures, loaded once and shared by every screen, so a picture's identity tells which
// slot it came from.

#include "platform/Picture.h"
#include "screens/Design.h"

#include <QCursor>
#include <QIcon>

namespace game::screens {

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
// The crab as the windows' icon, drawn by the build in every size of the desktop's icon theme. The first
// sizes (up to 48 px: title bars, panels, task switchers) cost next to nothing, so the first window maps
// with them; every size, the large ones too, follows once it has painted.
enum class IconSizes { First, All };
const QIcon& windowIcon(IconSizes sizes);

}  // namespace game::screens
