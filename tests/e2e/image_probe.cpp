// Reads pixels of the end-to-end tests' screenshots: how much of a box has a colour, how much differs from
// it, and how much of a box changed between two screenshots. Boxes are in pixels: left top width height.
//
//   e2e_probe pixel FILE X Y                       prints "R G B"
//   e2e_probe count FILE X Y W H R G B [TOL]       prints how many pixels lie within TOL of the colour
//   e2e_probe other FILE X Y W H R G B [TOL]       prints how many pixels do not
//   e2e_probe diff FILE1 FILE2 X Y W H [TOL]       prints how many pixels differ by more than TOL
//   e2e_probe bounds FILE R G B [TOL]              prints "X Y W H" of the smallest box holding every
//                                                  pixel of the colour, or nothing when none has it
//
// TOL is the largest difference in any one channel that still counts as the same colour (default 24).

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

constexpr int kDefaultTolerance = 24;

struct Box {
    int left, top, width, height;
};

std::optional<QImage> load(const char* path)
{
    QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        std::fprintf(stderr, "e2e_probe: cannot read %s\n", path);
        return std::nullopt;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

Box boxArgument(char** argv)
{
    return {std::atoi(argv[0]), std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])};
}

// Counts the pixels of the box, clipped to the image, for which `test` holds.
template <typename Test>
long countIn(const QImage& image, Box box, Test test)
{
    long count = 0;
    const int right = std::min(box.left + box.width, image.width());
    const int bottom = std::min(box.top + box.height, image.height());
    for (int y = std::max(box.top, 0); y < bottom; ++y) {
        for (int x = std::max(box.left, 0); x < right; ++x) {
            if (test(x, y)) ++count;
        }
    }
    return count;
}

int usage()
{
    std::fprintf(stderr, "usage: e2e_probe pixel FILE X Y\n"
                         "       e2e_probe count|other FILE X Y W H R G B [TOL]\n"
                         "       e2e_probe diff FILE1 FILE2 X Y W H [TOL]\n"
                         "       e2e_probe bounds FILE R G B [TOL]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) return usage();
    const char* mode = argv[1];
    if (std::strcmp(mode, "pixel") == 0 && argc == 5) {
        const auto image = load(argv[2]);
        if (!image) return 1;
        const int x = std::atoi(argv[3]);
        const int y = std::atoi(argv[4]);
        if (!image->valid(x, y)) return 1;
        const QRgb rgb = image->pixel(x, y);
        std::printf("%d %d %d\n", qRed(rgb), qGreen(rgb), qBlue(rgb));
        return 0;
    }
    const bool count = std::strcmp(mode, "count") == 0;
    if ((count || std::strcmp(mode, "other") == 0) && (argc == 10 || argc == 11)) {
        const auto image = load(argv[2]);
        if (!image) return 1;
        const QRgb colour = qRgb(std::atoi(argv[7]), std::atoi(argv[8]), std::atoi(argv[9]));
        const int tolerance = argc == 11 ? std::atoi(argv[10]) : kDefaultTolerance;
        std::printf("%ld\n", countIn(*image, boxArgument(argv + 3), [&](int x, int y) {
                        return near(image->pixel(x, y), colour, tolerance) == count;
                    }));
        return 0;
    }
    if (std::strcmp(mode, "diff") == 0 && (argc == 8 || argc == 9)) {
        const auto first = load(argv[2]);
        const auto second = load(argv[3]);
        if (!first || !second) return 1;
        const int tolerance = argc == 9 ? std::atoi(argv[8]) : kDefaultTolerance;
        std::printf("%ld\n", countIn(*first, boxArgument(argv + 4), [&](int x, int y) {
                        return !second->valid(x, y) || !near(first->pixel(x, y), second->pixel(x, y), tolerance);
                    }));
        return 0;
    }
    if (std::strcmp(mode, "bounds") == 0 && (argc == 6 || argc == 7)) {
        const auto image = load(argv[2]);
        if (!image) return 1;
        const QRgb colour = qRgb(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
        const int tolerance = argc == 7 ? std::atoi(argv[6]) : kDefaultTolerance;
        int left = image->width(), top = image->height(), right = -1, bottom = -1;
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) {
                if (!near(image->pixel(x, y), colour, tolerance)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right >= 0) std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
        return 0;
    }
    return usage();
}
