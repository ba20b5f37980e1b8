// Renders an SVG drawing at build time and without a display: the desktop icon theme's icons, and the
// pictures the title shows before its first paint (which then waits for no SVG renderer).
// usage: iconrender ICON.svg SIZE OUT.png [SIZE OUT.png ...]
// SIZE is N for an N×N icon that keeps the drawing's proportions, or WxH[@SCALE] for the drawing stretched
// to a W×H box as the program's picture boxes draw it on a screen of that scale. An OUT ending in .rgba gets the bare pixels instead of a
// PNG: premultiplied RGBA, 8 bits each, row by row, which the program turns into an image without a decoder.

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// Keeps the drawing's proportions for a square SIZE (an icon); stretches it to fill a WxH box, as the
// program's picture boxes do, into round(W×scale) × round(H×scale) pixels exactly as the program would
// render that box on a screen of that scale.
bool renderOne(QSvgRenderer& renderer, QSizeF box, qreal scale, bool stretch, const QString& target)
{
    renderer.setAspectRatioMode(stretch ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio);
    const QSize size = (box.toSize() * scale);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), box));
    }
    if (!target.endsWith(QStringLiteral(".rgba")))
        return image.convertToFormat(QImage::Format_ARGB32).save(target, "PNG");
    const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const qint64 rowBytes = qint64{size.width()} * 4;
    for (int y = 0; y < size.height(); ++y) {
        if (file.write(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes) != rowBytes) return false;
    }
    return file.flush();
}

}  // namespace

int main(int argc, char* argv[])
{
    // A build step has no display; the offscreen platform is all the painter needs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);

    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: iconrender ICON.svg N|WxH[@SCALE] OUT.png|OUT.rgba [SIZE OUT ...]\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "iconrender: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        // N, WxH or WxH@SCALE
        const QString text = QString::fromLocal8Bit(argv[i]);
        const QStringList scaled = text.split(QLatin1Char('@'));
        const QStringList sides = scaled.front().split(QLatin1Char('x'));
        bool ok = scaled.size() <= 2 && sides.size() <= 2;
        const int width = ok ? sides.front().toInt(&ok) : 0;
        int height = width;
        if (ok && sides.size() == 2) height = sides.back().toInt(&ok);
        double scale = 1.0;
        if (ok && scaled.size() == 2) scale = scaled.back().toDouble(&ok);
        if (!ok || width < 1 || height < 1 || scale < 0.5 || scale > 8 || width * scale > 4096 ||
            height * scale > 4096) {
            std::fprintf(stderr, "iconrender: bad size %s\n", argv[i]);
            return 2;
        }
        if (!renderOne(renderer, QSizeF(width, height), scale, sides.size() == 2,
                       QString::fromLocal8Bit(argv[i + 1]))) {
            std::fprintf(stderr, "iconrender: cannot write %s\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
