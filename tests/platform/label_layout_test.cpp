// A label sized to its text takes the text's width and the font's line height, and a wrapped one in a box
// the height its lines need, in the font and with the text it has at that moment: going back and forth
// between fonts and texts, every step measures as a label made afresh for that step does.

#include "platform/Fonts.h"
#include "platform/Label.h"
#include "platform/Units.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::FontSpec;
using platform::kGothic;
using platform::kHeavyGothic;
using platform::kPop;
using platform::Label;
using platform::px;
using platform::twips;
using Sizing = Label::Sizing;

struct Step {
    FontSpec face;
    QString text;
};

const std::vector<Step>& steps()
{
    static const std::vector<Step> all = {
        {{kGothic, 9}, QStringLiteral("じゃんけん")},
        {{kGothic, 24, true}, QStringLiteral("じゃんけん")},
        {{kPop, 24}, QStringLiteral("じゃんけん")},
        {{kGothic, 9}, QStringLiteral("じゃんけん")},
        {{kGothic, 9}, QStringLiteral("ぽん")},
        {{kHeavyGothic, 48}, QStringLiteral("ぽん")},
        {{kGothic, 9, false, true}, QStringLiteral("ぽん")},
        {{kGothic, 9}, QString()},
        {{kGothic, 24, true}, QStringLiteral("ＣＰＵ/強/ あいこでしょ あいこでしょ")},
        {{kGothic, 9}, QStringLiteral("ＣＰＵ/強/ あいこでしょ あいこでしょ")},
    };
    return all;
}

// The label's sizes in twips, set up in the order the screens set theirs up.
struct Laid {
    int left;
    int width;
    int height;
};

Laid laidOut(Label& label) { return {label.leftTwips(), label.widthTwips(), label.heightTwips()}; }

Laid afresh(const Step& step, Sizing sizing, bool wrap, const platform::TwipsRect& box)
{
    Label label;
    label.setDesignFont(step.face);
    label.setWordWrap(wrap);
    label.setSizing(sizing);
    label.setGeometryTwips(box);
    label.setText(step.text);
    return laidOut(label);
}

struct Case {
    const char* name;
    Sizing sizing;
    bool wrap;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class LabelLayout : public ::testing::TestWithParam<Case> {};

TEST_P(LabelLayout, EveryStepMeasuresAsALabelMadeForIt)
{
    const Case c = GetParam();
    const platform::TwipsRect box{600, 300, 1500, 300};
    Label label;
    label.setWordWrap(c.wrap);
    label.setSizing(c.sizing);
    label.setGeometryTwips(box);
    for (std::size_t i = 0; i < steps().size(); ++i) {
        const Step& step = steps()[i];
        SCOPED_TRACE(std::to_string(i) + ": " + step.text.toStdString());
        label.setDesignFont(step.face);
        label.setText(step.text);
        const Laid now = laidOut(label);
        const Laid fresh = afresh(step, c.sizing, c.wrap, box);
        EXPECT_EQ(now.left, fresh.left);
        EXPECT_EQ(now.width, fresh.width);
        EXPECT_EQ(now.height, fresh.height);
        if (c.sizing != Sizing::Box) {
            const QFontMetrics metrics(platform::designFont(step.face));
            EXPECT_EQ(now.width, twips(metrics.horizontalAdvance(step.text)));
            EXPECT_EQ(now.height, twips(metrics.height()));
        } else {
            const QFontMetrics metrics(platform::designFont(step.face));
            const QRect needed = metrics.boundingRect(QRect(0, 0, px(now.width), 1 << 16),
                                                      Qt::TextWordWrap | int(label.textAlignment()), step.text);
            EXPECT_EQ(now.height, std::max(box.height, twips(needed.height())));
        }
    }
}

// A font sized in points is measured as well, however the label's other fonts were.
TEST(LabelLayoutInPoints, AFontSizedInPointsMeasuresAsItsMetricsSay)
{
    Label label;
    label.setSizing(Sizing::ToTextKeepLeft);
    label.setDesignFont({kGothic, 24});
    label.setText(QStringLiteral("じゃんけん"));
    for (const int points : {9, 24, 9}) {
        QFont font(QFont::substitute(kGothic));
        font.setPointSize(points);
        label.setFont(font);
        label.setText(QStringLiteral("ぽん"));
        label.setText(QStringLiteral("じゃんけん"));
        const QFontMetrics metrics(label.font());
        EXPECT_EQ(label.widthTwips(), twips(metrics.horizontalAdvance(QStringLiteral("じゃんけん")))) << points;
        EXPECT_EQ(label.heightTwips(), twips(metrics.height())) << points;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizings, LabelLayout,
                         ::testing::Values(Case{"ToTextKeepLeft", Sizing::ToTextKeepLeft, false},
                                           Case{"ToTextKeepCentre", Sizing::ToTextKeepCentre, false},
                                           Case{"WrappedInItsBox", Sizing::Box, true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
