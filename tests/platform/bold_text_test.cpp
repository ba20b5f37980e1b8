// Text set bold draws with a bold stroke at every size and at every screen scale, on labels and buttons
// alike: the 48-pt score figures as heavy as the 47-pt ones scaled up, a 2x screen's text as heavy as the
// 1x one scaled up.

#include "platform/Fonts.h"
#include "platform/Label.h"
#include "platform/PushButton.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using platform::FontSpec;
using platform::kGothic;
using platform::pointsToPixels;

const QString kFigures = QStringLiteral("0対");
constexpr double kScales[] = {1.0, 1.5, 2.0};

// The widget as a screen of that scale shows it, on a transparent ground.
QImage rendered(QWidget& widget, double scale)
{
    QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How much of the ground the text covers, in whole pixels of the logical size.
double labelInk(double points, bool bold, double scale)
{
    platform::Label label;
    label.setDesignFont(FontSpec{kGothic, points, bold});
    label.setColour(0x00C000C0);
    label.setTextAlignment(Qt::AlignCenter);
    label.setGeometryTwips({0, 0, 3600, 1800});
    label.setText(kFigures);
    const QImage image = rendered(label, scale);
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y)) / 255.0;
    return ink / (scale * scale);
}

// The same for a button's caption: how far its pixels are from the white face towards the black caption.
double captionInk(double points, bool bold, double scale)
{
    platform::PushButton button;
    button.setText(kFigures);
    button.setDesignFont(FontSpec{kGothic, points, bold});
    button.setFaceColour(0x00FFFFFF);
    button.setGeometryTwips({0, 0, 3600, 1800});
    const QImage image = rendered(button, scale);
    double ink = 0;
    const int border = static_cast<int>(4 * scale);
    for (int y = border; y < image.height() - border; ++y)
        for (int x = border; x < image.width() - border; ++x) ink += (255 - qGray(image.pixel(x, y))) / 255.0;
    return ink / (scale * scale);
}

TEST(BoldText, A48PointBoldFigureIsAsHeavyAsThe47PointOneScaledUp)
{
    const double area = double(pointsToPixels(48)) * pointsToPixels(48) / (pointsToPixels(47) * pointsToPixels(47));
    for (double scale : kScales) {
        SCOPED_TRACE(scale);
        const double bold48 = labelInk(48, true, scale);
        const double bold47 = labelInk(47, true, scale);
        EXPECT_NEAR(bold48 / (bold47 * area), 1.0, 0.10) << bold48 << " against " << bold47;
        EXPECT_GT(bold48, 1.3 * labelInk(48, false, scale));
    }
}

TEST(BoldText, LabelsAndButtonsDrawBoldAsHeavyOnScaledScreensAsAtOneToOne)
{
    for (double points : {12.0, 18.0, 27.75, 48.0}) {
        const double label = labelInk(points, true, 1.0);
        const double caption = captionInk(points, true, 1.0);
        EXPECT_GT(label, 1.3 * labelInk(points, false, 1.0)) << points;
        EXPECT_GT(caption, 1.3 * captionInk(points, false, 1.0)) << points;
        for (double scale : {1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " points " << points);
            EXPECT_NEAR(labelInk(points, true, scale) / label, 1.0, 0.10);
            EXPECT_NEAR(captionInk(points, true, scale) / caption, 1.0, 0.10);
        }
    }
}

}  // namespace
