#pragma once
// A picture is a shared, immutable object; elements hold it by reference and are compared by identity,
// never by content. A picture drawn into a box is stretched to the box and keeps its transparency. Its name
// says what it shows, in words: what assistive technology reads for an element that shows it.

#include <QByteArray>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QRectF;
class QSvgRenderer;

namespace platform {

class Picture;
struct PictureInspection;
using PictureRef = std::shared_ptr<const Picture>;

class Picture {
public:
    // An SVG picture with its nominal pixel size and its name.
    static PictureRef fromSvg(const QString& path, QSize nominalSize, QString name = {});
    // The same drawing as `source`, rotated by 180 degrees, under the same name: a picture of its own.
    static PictureRef turnedOf(const PictureRef& source);
    // An empty picture: an object of its own that draws nothing.
    static PictureRef blank(QString name = {});

    ~Picture();
    bool isBlank() const { return !m_drawing; }
    QSize nominalSize() const { return m_size; }
    bool turned() const { return m_turned; }
    const QString& name() const { return m_name; }
    void paint(QPainter& painter, const QRectF& box) const;
    // The picture in a transparent pixmap of `size` device-independent pixels: the pre-drawn pixels when
    // the build made them for that many device pixels, else rendered now.
    // A drawing `NAME.svg` drawn at W×H device pixels by the build is the resource
    // ":/pictures/NAME-WxH.rgba": premultiplied RGBA bytes, row by row. Turned pictures have none.
    QPixmap toPixmap(QSize size, qreal devicePixelRatio = 1.0) const;

    // The SVG file behind one or more pictures, read when it is first drawn.
    class Drawing;

    struct Token {};
    Picture(Token, std::shared_ptr<Drawing> drawing, QSize size, bool turned, QString name);

private:
    friend struct PictureInspection;  // the tests compare the pre-drawn pixels with a rendering
    static constexpr size_t kCacheSize = 4;
    // Whether toPixmap(size, devicePixelRatio) finds pre-drawn pixels.
    bool predrawn(QSize size, qreal devicePixelRatio = 1.0) const;
    // The drawing rendered now, whatever was pre-drawn.
    QPixmap renderedPixmap(QSize size, qreal devicePixelRatio = 1.0) const;
    // Draws the vector picture itself, without the cache.
    void render(QPainter& painter, const QRectF& box) const;
    // The pre-drawn pixels for `pixels` device pixels, or nothing.
    QByteArray predrawnPixels(QSize pixels) const;

    std::shared_ptr<Drawing> m_drawing;
    mutable std::vector<QPixmap> m_cache;  // rendered sizes; used on the user-interface thread only
    QSize m_size;
    bool m_turned = false;
    QString m_name;
};

}  // namespace platform
