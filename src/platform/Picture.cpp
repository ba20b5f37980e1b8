#include "platform/Picture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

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
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QCursor Picture::toCursor(int size, QPoint hotSpot) const
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return QCursor(toPixmap(QSize(size, size), ratio), hotSpot.x(), hotSpot.y());
}

}  // namespace platform
