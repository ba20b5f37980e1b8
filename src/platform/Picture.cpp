/*
 * Draws SVG pictures stretched into a box and hands them out as pixmaps. The parsed file lives in
 * a Drawing that a picture shares with its turned copies, while size, turn and name belong to each
 * picture. Painting goes through a small cache of pixmaps, filled by toPixmap, which takes pixels
 * from a resource where they fit and otherwise renders the SVG. A blank picture has no Drawing,
 * and painting it does nothing.
 */
#include "platform/Picture.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>

#include <algorithm>

namespace platform {

class Picture::Drawing {
public:
    explicit Drawing(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }
    // The parsed drawing, or nullptr when the file is no valid SVG. User-interface thread only.
    QSvgRenderer* renderer()
    {
        // Parsed on first use and kept even when invalid, so a bad file is not read again at each
        // call.
        if (!m_renderer) {
            m_renderer = std::make_unique<QSvgRenderer>(m_path);
            m_renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
        }
        return m_renderer->isValid() ? m_renderer.get() : nullptr;
    }

private:
    QString m_path;
    std::unique_ptr<QSvgRenderer> m_renderer;
};

Picture::Picture(Token, std::shared_ptr<Drawing> drawing, QSize size, bool turned, QString name)
    : m_drawing(std::move(drawing)),
      m_size(size),
      m_turned(turned),
      m_name(std::move(name))
{}

Picture::~Picture() = default;

PictureRef Picture::fromSvg(const QString& path, QSize nominalSize, QString name)
{
    return std::make_shared<const Picture>(Token{}, std::make_shared<Drawing>(path), nominalSize, false,
                                           std::move(name));
}

// Flips the turn flag and shares the Drawing, so the file is not parsed twice. Turning twice looks
// upright again but gives a new object, not equal to the first. The source must not be null.
PictureRef Picture::turnedOf(const PictureRef& source)
{
    return std::make_shared<const Picture>(Token{}, source->m_drawing, source->m_size, !source->m_turned,
                                           source->m_name);
}

PictureRef Picture::blank(QString name)
{
    return std::make_shared<const Picture>(Token{}, nullptr, QSize(), false, std::move(name));
}

void Picture::paint(QPainter& painter, const QRectF& box) const
{
    if (!m_drawing || box.isEmpty()) return;
    // The drawing is rendered once per box size and then only copied: the hand displays repaint at every
    // step of a roulette.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The cache is keyed by device pixels: a 40 by 60 box at ratio 1.5 looks for a 60 by 90
    // pixmap.
    const QSize pixels = (box.size() * ratio).toSize();
    auto cached = std::find_if(m_cache.begin(), m_cache.end(), [&](const QPixmap& p) { return p.size() == pixels; });
    if (cached == m_cache.end()) {
        // The front entry is the one rendered longest ago, however recently it was used.
        if (m_cache.size() >= kCacheSize) m_cache.erase(m_cache.begin());
        m_cache.push_back(toPixmap(box.size().toSize(), ratio));
        // The iterator is taken afresh because push_back may have moved the entries.
        cached = m_cache.end() - 1;
    }
    painter.drawPixmap(box, *cached, QRectF(QPointF(0, 0), QSizeF(cached->size())));
}

void Picture::render(QPainter& painter, const QRectF& box) const
{
    QSvgRenderer* renderer = m_drawing ? m_drawing->renderer() : nullptr;
    if (!renderer) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Turns about the box's centre, so the drawing stays inside it: in a 40 by 60 box at the
    // origin, the corner (0, 0) lands on (40, 60).
    if (m_turned) {
        painter.translate(box.center());
        painter.rotate(180);
        painter.translate(-box.center());
    }
    renderer->render(&painter, box);
    painter.restore();
}

QByteArray Picture::predrawnPixels(QSize pixels) const
{
    // The resource name carries no turn, so a turned picture would get the upright pixels here.
    if (!m_drawing || m_turned || pixels.isEmpty()) return {};
    const QResource resource(QStringLiteral(":/pictures/%1-%2x%3.rgba")
                                 .arg(QFileInfo(m_drawing->path()).completeBaseName())
                                 .arg(pixels.width())
                                 .arg(pixels.height()));
    if (!resource.isValid()) return {};
    QByteArray bytes = resource.uncompressedData();
    // A 60 by 90 picture needs exactly 21600 bytes; any other length falls back to rendering, as
    // the image built on them would misread the rows or run past their end.
    if (bytes.size() != qsizetype{pixels.width()} * pixels.height() * 4) return {};
    return bytes;
}

bool Picture::predrawn(QSize size, qreal devicePixelRatio) const
{
    return !predrawnPixels(size * devicePixelRatio).isEmpty();
}

QPixmap Picture::toPixmap(QSize size, qreal devicePixelRatio) const
{
    const QSize pixels = size * devicePixelRatio;
    const QByteArray bytes = predrawnPixels(pixels);
    if (bytes.isEmpty()) return renderedPixmap(size, devicePixelRatio);
    const QImage image(reinterpret_cast<const uchar*>(bytes.constData()), pixels.width(), pixels.height(),
                       static_cast<qsizetype>(pixels.width()) * 4, QImage::Format_RGBA8888_Premultiplied);
    QPixmap pixmap = QPixmap::fromImage(image);  // a deep copy: `bytes` may go
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QPixmap Picture::renderedPixmap(QSize size, qreal devicePixelRatio) const
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, and the SVG need not cover all of it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    render(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

}  // namespace platform
