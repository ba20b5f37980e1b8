#pragma once
// Prepares, while the title waits for the player, what opening a game screen would otherwise do first:
// the fonts at their design sizes, their glyphs, and the pictures at their box sizes.

#include "screens/Design.h"

#include <QImage>
#include <QPainter>
#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

namespace game::screens {

// The most device pixels across or down a game screen may have for the warm-up to run: more than any
// screen made has (8K is 7680). Past it (an absurd scale factor) the warm-up would cost gigabytes for
// screens that no display shows whole, so each screen draws what it needs when it opens instead.
inline constexpr int kWarmUpMaxDevicePixels = 8192;

// Whether the game screens, at `devicePixelRatio`, are small enough in device pixels to warm up.
bool warmUpFits(qreal devicePixelRatio);

// The warm-up taken in pieces, so that it can run between the event loop's other work: each piece is one
// text of an element in its font or one picture at its size. It only fills caches: a screen opened before the
// last piece has run looks and behaves the same.
class WarmUp {
public:
    // Nothing runs yet; at a ratio past the device-pixel limit there is nothing to run at all.
    explicit WarmUp(qreal devicePixelRatio);
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;
    ~WarmUp();

    // Runs the next piece; returns whether any remains. The scratch image goes once the last has run.
    bool step();
    bool done() const { return m_next == m_pieces.size(); }
    std::size_t piecesDone() const { return m_next; }
    std::size_t pieceCount() const { return m_pieces.size(); }

private:
    struct Piece {
        platform::FontSpec font;  // a text in its font, where there is no art
        QString text;
        Art art;
        platform::TwipsRect box;  // a picture at this size, less `inset` (a display's frame) on each side
        int inset;
    };

    qreal m_ratio;
    std::vector<Piece> m_pieces;
    std::size_t m_next = 0;
    std::unique_ptr<QImage> m_scratch;
    std::unique_ptr<QPainter> m_painter;
};

// Warms up at the application's device-pixel ratio, all at once; returns whether it did.
bool warmUpGameScreens();
bool warmUpGameScreens(qreal devicePixelRatio);

}  // namespace game::screens
