#include "platform/Picture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace platform {

Picture::Picture(Token, std::shared_ptr<QSvgRenderer> renderer, QSize size, bool turned)
    : m_renderer(std::move(renderer)), m_size(size), m_turned(turned)
{
}

Picture::~Picture() = default;

PictureRef Picture::fromSvg(const QString& path, QSize nominalSize, bool turned)
{
    auto renderer = std::make_shared<QSvgRenderer>(path);
    renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
    return std::make_shared<const Picture>(Token{}, std::move(renderer), nominalSize, turned);
}

PictureRef Picture::turnedOf(const PictureRef& source)
{
    return std::make_shared<const Picture>(Token{}, source->m_renderer, source->m_size, !source->m_turned);
}

PictureRef Picture::blank() { return std::make_shared<const Picture>(Token{}, nullptr, QSize(), false); }

void Picture::paint(QPainter& painter, const QRectF& box) const
{
    if (!m_renderer || !m_renderer->isValid() || box.isEmpty()) return;
    // The drawing is rendered once per box size and then only copied: the hand displays repaint at every
    // step of a roulette.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (box.size() * ratio).toSize();
    auto cached = std::find_if(m_cache.begin(), m_cache.end(), [&](const QPixmap& p) { return p.size() == pixels; });
    if (cached == m_cache.end()) {
        if (m_cache.size() >= kCacheSize) m_cache.erase(m_cache.begin());
        m_cache.push_back(toPixmap(box.size().toSize(), ratio));
        cached = m_cache.end() - 1;
    }
    painter.drawPixmap(box, *cached, QRectF(QPointF(0, 0), QSizeF(cached->size())));
}

void Picture::render(QPainter& painter, const QRectF& box) const
{
    if (!m_renderer || !m_renderer->isValid()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_turned) {
        painter.translate(box.center());
        painter.rotate(180);
        painter.translate(-box.center());
    }
    m_renderer->render(&painter, box);
    painter.restore();
}

QPixmap Picture::toPixmap(QSize size, qreal devicePixelRatio) const
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    render(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QCursor Picture::toCursor(int size, QPoint hotSpot) const
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return QCursor(toPixmap(QSize(size, size), ratio), hotSpot.x(), hotSpot.y());
}

}  // namespace platform
