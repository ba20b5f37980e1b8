// Renders an SVG icon into square PNGs at build time and without a display: the desktop icon theme's
// icons, and the title's crab at pointer sizes.
// usage: iconrender ICON.svg SIZE OUT.png [SIZE OUT.png ...]
// An OUT ending in .rgba gets the bare pixels instead: SIZE×SIZE premultiplied RGBA, 8 bits each, row by row,
// which the program turns into an image without any decoder.

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool renderOne(QSvgRenderer& renderer, int size, const QString& target)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    if (!target.endsWith(QStringLiteral(".rgba"))) return image.convertToFormat(QImage::Format_ARGB32).save(target, "PNG");
    const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    for (int y = 0; y < size; ++y) {
        const auto* row = reinterpret_cast<const char*>(pixels.constScanLine(y));
        if (file.write(row, qint64{size} * 4) != qint64{size} * 4) return false;
    }
    return file.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    // A build step has no display; the offscreen platform is all the painter needs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);

    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: iconrender ICON.svg SIZE OUT.png [SIZE OUT.png ...]\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "iconrender: cannot read %s\n", argv[1]);
        return 1;
    }
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);

    for (int i = 2; i + 1 < argc; i += 2) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 1 || size > 4096) {
            std::fprintf(stderr, "iconrender: bad size %s\n", argv[i]);
            return 2;
        }
        if (!renderOne(renderer, size, QString::fromLocal8Bit(argv[i + 1]))) {
            std::fprintf(stderr, "iconrender: cannot write %s\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
