# The crab icon's sizes in pixels: the icon theme's PNGs and the windows' own icon, one list for both.
set(TAMAROKU_ICON_SIZES 16 22 24 32 48 64 128 256)
