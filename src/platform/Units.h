#pragma once
// The design's units: twips for places and sizes, &H00BBGGRR& colours, font sizes in points.

#include <QColor>
#include <QRect>

#include <cmath>
#include <cstdint>

namespace platform {

inline constexpr int kTwipsPerPixel = 15;

// Logical pixels for a twips value, rounded to the nearest pixel (negative values too).
constexpr int px(int twips)
{
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

constexpr int twips(int pixels) { return pixels * kTwipsPerPixel; }

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    QRect toPixels() const { return {px(left), px(top), px(width), px(height)}; }
};

// A colour as the design stores it: 0x00BBGGRR.
inline QColor bgr(std::uint32_t value)
{
    return QColor(static_cast<int>(value & 0xff), static_cast<int>((value >> 8) & 0xff),
                  static_cast<int>((value >> 16) & 0xff));
}

// Point sizes become pixel sizes at 96 dpi, so the design's proportions hold whatever the desktop's DPI.
inline int pointsToPixels(double points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

}  // namespace platform
