// Each game screen as it opens: exactly the designed elements made and shown, each picture slot holding its
// own picture, the stacking of the overlaps that occur in play, and the keyboard focus and tab order.

#include "GameFixture.h"

#include "platform/Units.h"
#include "screens/Design.h"
#include "screens/Levels.h"
#include "screens/Pictures.h"

#include <algorithm>
#include <cmath>
#include <set>

using game::screens::Element;
using game::screens::ElementRef;
using game::Level;
using platform::px;

namespace {

// The design's reference to a member of the score board, by its name in game/Types.h.
ElementRef tenRef(std::size_t member) { return {Element::Ten, static_cast<int>(member)}; }

// Looks at direct children only. isHidden() asks about the widget's own hide state, so a hidden
// window would not change the result. The set drops the stacking order, which zIndex reads
// instead.
std::set<QWidget*> shownChildren(QWidget& window)
{
    std::set<QWidget*> shown;
    for (QObject* o : window.children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden()) shown.insert(w);
    return shown;
}

// Parts of a label that lie inside the client area and so can be seen.
bool insideClientArea(QWidget* w) { return w->geometry().intersects(w->parentWidget()->rect()); }

// Qt keeps a parent's children in stacking order, the later ones drawn over the earlier, so the
// position in that list serves as height. Objects that are not widgets take up places too, so
// compare two values of one window but read nothing into a single value.
int zIndex(QWidget* w) { return static_cast<int>(w->parentWidget()->children().indexOf(w)); }

// The next widget that the tab key can reach, as the focus chain runs: shown and taking tab focus.
QWidget* nextTabStop(QWidget* from)
{
    // The focus chain is a ring, so the walk ends at the latest when it is back at its start,
    // which is then the answer. The enabled state is not looked at, so a disabled widget is not
    // passed over.
    QWidget* w = from->nextInFocusChain();
    while (w != from && (!(w->focusPolicy() & Qt::TabFocus) || w->isHidden())) w = w->nextInFocusChain();
    return w;
}

}  // namespace

// Each TEST_P of this class runs once per level with a new fixture, so the tests open one screen
// each and leave it open.
class ScreenAtOpening : public GameFixture, public ::testing::WithParamInterface<Level> {};

// The level table is read by position: a row out of place would give a level another's screen and rules.
TEST_P(ScreenAtOpening, IsMadeFromItsOwnLevelsRow)
{
    EXPECT_EQ(game::screens::levelRow(GetParam()).level, GetParam());
    EXPECT_EQ(game::screens::gameDesign(GetParam()).level, GetParam());
    EXPECT_EQ(open(GetParam()).level(), GetParam());
}

TEST_P(ScreenAtOpening, ShowsExactlyTheDesignedElements)
{
    game::screens::GameScreen& g = open(GetParam());
    game::round::Board& b = g.board();
    std::set<QWidget*> expected{b.deme,
                                b.deme2,
                                b.ten[game::kCpuScore],
                                b.ten[game::kVersus],
                                b.ten[game::kPlayerScore],
                                b.ten[game::kCpuName],
                                b.ten[game::kPlayerName],
                                b.ten[game::kModeLabel],
                                b.go,
                                b.command1,
                                b.command2};
    // The geometry test matters on Strongest, whose ending lines are not hidden at opening but
    // wait below the lower edge of the window. Without it they would count as visible, and one
    // expected set could not serve the three levels.
    std::set<QWidget*> visible;
    for (QWidget* w : shownChildren(g.window()))
        if (insideClientArea(w)) visible.insert(w);
    EXPECT_EQ(visible, expected);

    EXPECT_EQ(b.ten[game::kCpuScore]->text(), "0");
    EXPECT_EQ(b.ten[game::kVersus]->text(), "対");
    EXPECT_EQ(b.ten[game::kPlayerScore]->text(), "0");
    EXPECT_EQ(b.ten[game::kPlayerName]->text(), "わたし");
    EXPECT_EQ(b.ten[game::kModeLabel]->text(), "");
    // The reach labels, the chant and the Stop buttons are not among the visible elements, yet
    // their texts are already in place for when they are shown.
    EXPECT_EQ(b.ten[game::kCpuReach]->text(), "リーチ");
    EXPECT_EQ(b.ten[game::kPlayerReach]->text(), "リーチ");
    EXPECT_EQ(b.gourei0->text(), "じゃん");
    EXPECT_EQ(b.go->text(), "勝　負");
    EXPECT_EQ(b.teisi->text(), "Stop");
    EXPECT_EQ(b.teisi2->text(), "↑Stop↓");
    EXPECT_EQ(b.command1->text(), "ホームページ");
    for (std::size_t i : {game::kCpuScore, game::kVersus, game::kPlayerScore}) EXPECT_EQ(b.ten[i]->colour(), 0xC000C0u);
    EXPECT_EQ(b.text1->text(), "");
    EXPECT_EQ(b.text2->text(), "0");
    EXPECT_TRUE(b.deme->picture()->isBlank());
    EXPECT_TRUE(b.deme2->picture()->isBlank());
    // roopT is the single timer that may run at opening; a failure names the other one that was
    // started too early.
    for (platform::Timer* t : g.timers()) EXPECT_FALSE(t->enabled() && t != b.roopT) << t->name();
}

TEST_P(ScreenAtOpening, EachSlotHoldsItsOwnPicture)
{
    game::round::Board& b = open(GetParam()).board();
    const game::screens::PictureSet& p = game::screens::pictures();
    // The array index is the slot number. Slots 0 to 2 run rock, scissors, paper, but 3 to 5 run
    // paper, rock, scissors, so adding 3 to a slot does not give the same hand: slot 0 is rock and
    // slot 3 is paper.
    const std::array<platform::PictureRef, 6> slotPictures{p.rockUp,    p.scissorsUp, p.paperUp,
                                                           p.paperDown, p.rockDown,   p.scissorsDown};
    for (size_t i = 0; i < slotPictures.size(); ++i) EXPECT_EQ(b.youso[i]->picture(), slotPictures[i]) << i;
    // The slot comparison takes both sides from the same set and could not tell if the two paper
    // pictures were exchanged; the turned flag can.
    EXPECT_TRUE(p.paperDown->turned());
    EXPECT_FALSE(p.paperUp->turned());
    // The blank is a picture of its own: it matches no hand slot, and neither do the empty displays.
    for (size_t i = 0; i < 6; ++i) {
        // Comparing pictures is therefore enough to tell an empty display from a played hand.
        EXPECT_NE(b.youso[game::kBlankSlot]->picture(), b.youso[i]->picture());
        EXPECT_NE(b.deme->picture(), b.youso[i]->picture());
    }
    EXPECT_TRUE(b.youso[game::kBlankSlot]->picture()->isBlank());
    EXPECT_EQ(b.katip->picture(), p.cheer);
    EXPECT_EQ(b.katip->width(), b.katip->height());
}

TEST_P(ScreenAtOpening, PositionsAndFontsFollowTheTwipsAndPointUnits)
{
    const game::screens::GameDesign& d = game::screens::gameDesign(GetParam());
    game::round::Board& b = open(GetParam()).board();
    EXPECT_EQ(b.deme->geometry(), d.picture({Element::Deme})->box.toPixels());
    EXPECT_EQ(b.youso[game::kPlayerScissors]->geometry(),
              d.picture({Element::Youso, game::kPlayerScissors})->box.toPixels());
    EXPECT_EQ(b.ten[game::kCpuScore]->geometry(), d.label(tenRef(game::kCpuScore))->box.toPixels());
    EXPECT_EQ(b.go->geometry(), d.button({Element::Go})->box.toPixels());
    // At 96 pixels and 72 points to the inch, the pixel size is 4/3 of the point size. The 21.75
    // points of the reach label give exactly 29, with no rounding.
    EXPECT_EQ(b.ten[game::kCpuScore]->font().pixelSize(), 64);  // 48 pt
    EXPECT_EQ(b.gourei0->font().pixelSize(), 80);               // 60 pt
    EXPECT_EQ(b.ten[game::kCpuReach]->font().pixelSize(), 29);  // 21.75 pt
    EXPECT_TRUE(b.ten[game::kCpuReach]->font().italic());
    EXPECT_EQ(b.command2->font().pixelSize(), 16);  // 12 pt
}

TEST_P(ScreenAtOpening, CentredLabelsKeepTheirCentreAsTheirTextChanges)
{
    const game::screens::GameDesign& d = game::screens::gameDesign(GetParam());
    game::round::Board& b = open(GetParam()).board();
    for (const char* text : {"ノーマルモード", "あとだしモード", "タイミングモード"}) {
        b.ten[game::kModeLabel]->setText(QString::fromUtf8(text));
        const platform::TwipsRect& box = d.label(tenRef(game::kModeLabel))->box;
        // A twip is 1/1440 inch, so a pixel is 15 twips at 96 pixels to the inch. The tolerance is
        // that one pixel, because a left edge and a width in whole pixels cannot always meet the
        // exact centre.
        EXPECT_NEAR(b.ten[game::kModeLabel]->leftTwips() + b.ten[game::kModeLabel]->widthTwips() / 2.0,
                    box.left + box.width / 2.0, 15);
        EXPECT_GT(b.ten[game::kModeLabel]->width(), px(345));
    }
    for (const char* text : {"け ん", "あ い", "こ で"}) {
        b.gourei0->setText(QString::fromUtf8(text));
        // QRect::center() rounds down to whole pixels: boxes that start at 0 with widths 9 and 10
        // both have their centre at 4. Hence the tolerance of one.
        EXPECT_NEAR(b.gourei0->geometry().center().x(), d.label({Element::Gourei})->box.toPixels().center().x(), 1);
    }
}

// This reaches the TEST_P bodies on both sides of it, so the one on the CPU name further down also
// runs for the three levels.
INSTANTIATE_TEST_SUITE_P(Levels, ScreenAtOpening, ::testing::Values(Level::Normal, Level::Strong, Level::Strongest));

using Screens = GameFixture;

TEST_F(Screens, StrongestShowsNoneOfItsEndingElementsAtOpening)
{
    game::round::Board& b = open(Level::Strongest).board();
    EXPECT_TRUE(b.watasi->isHidden());
    EXPECT_TRUE(b.ten[game::kWinMark]->isHidden());
    for (int i = 0; i < game::kEndmeCount; ++i) {
        // The ending lines are kept out of sight by their place and not by hiding, so moving them
        // up is enough to bring them into view.
        platform::Label* line = b.endme[static_cast<size_t>(i)];
        EXPECT_FALSE(line->isHidden());
        // The ninth line, index 8, starts two pixels lower than the others: 9450 twips are 630
        // pixels and 9420 are 628.
        EXPECT_EQ(line->topTwips(), i == 8 ? 9450 : 9420);
        EXPECT_EQ(line->leftTwips(), 450);
        EXPECT_GE(line->y(), b.window->height());
    }
    EXPECT_EQ(b.endme[3]->text(), "年齢性別：非公開");
    EXPECT_EQ(b.endme[6]->text(), "ＢＧＭ：Freeware");
}

TEST_F(Screens, OnlyStrongestHasTheWinMarkAndTheEndingLines)
{
    for (Level level : {Level::Normal, Level::Strong}) {
        game::round::Board& b = open(level).board();
        // Elements that a level lacks are null in its board, so code shared by the levels has to
        // test these members before using them.
        EXPECT_EQ(b.ten[game::kWinMark], nullptr);
        EXPECT_EQ(b.watasi, nullptr);
        EXPECT_EQ(b.endme[0], nullptr);
        EXPECT_EQ(b.endingT, nullptr);
        closeScreen();
    }
}

TEST_F(Screens, EveryDesignedElementIsMadeOnceAndListedForStackingOrTabOrder)
{
    for (Level level : {Level::Normal, Level::Strong, Level::Strongest}) {
        game::screens::GameScreen& g = open(level);
        std::vector<ElementRef> all;
        for (const auto& e : g.design().elements) all.push_back(game::screens::refOf(e));
        // Each designed element has a widget of its own on the window, and the window holds nothing else.
        std::set<QWidget*> made;
        // insert().second is false when two references lead to the same widget, so passing the
        // loop means one widget per reference. The null check is an ASSERT because the widget is
        // used right after it.
        for (const ElementRef& r : all) {
            QWidget* w = g.widget(r);
            ASSERT_NE(w, nullptr) << int(level) << " " << int(r.element) << "/" << r.index;
            EXPECT_EQ(w->parentWidget(), &g.window());
            EXPECT_TRUE(made.insert(w).second) << int(r.element) << "/" << r.index;
        }
        std::set<QWidget*> children;
        for (QObject* o : g.window().children())
            if (auto* w = qobject_cast<QWidget*>(o)) children.insert(w);
        EXPECT_EQ(children, made) << int(level);
        // Labels and pictures are each placed once in the stacking list, buttons once in the tab order.
        std::vector<ElementRef> stacked, tabbed;
        for (const ElementRef& r : all) (g.design().button(r) != nullptr ? tabbed : stacked).push_back(r);
        // Sorts a copy, since the order of the lists is not the question here. Their length still
        // counts: an element listed twice makes one vector longer and fails the comparison.
        auto sorted = [](std::vector<ElementRef> refs) {
            std::sort(refs.begin(), refs.end(), [](const ElementRef& a, const ElementRef& b) {
                return std::pair(a.element, a.index) < std::pair(b.element, b.index);
            });
            return refs;
        };
        EXPECT_EQ(sorted(g.design().stacking), sorted(stacked)) << int(level);
        EXPECT_EQ(sorted(g.design().tabOrder), sorted(tabbed)) << int(level);
        closeScreen();
    }
}

TEST_F(Screens, ButtonsLieAboveEveryLabelAndPictureAndTheListedOrderHolds)
{
    for (Level level : {Level::Normal, Level::Strong, Level::Strongest}) {
        game::screens::GameScreen& g = open(level);
        const auto& stacking = g.design().stacking;
        // The stacking list runs from the top down. Comparing neighbours is enough: if entry 0 is
        // above 1 and 1 is above 2, then 0 is above 2.
        for (size_t i = 1; i < stacking.size(); ++i)
            EXPECT_GT(zIndex(g.widget(stacking[i - 1])), zIndex(g.widget(stacking[i]))) << int(level) << " " << i;
        // Starts higher than a child index can get, so the first button replaces it. Whatever lies
        // below the lowest button lies below the five.
        int lowestButton = 1 << 30;
        for (Element e : {Element::Go, Element::Teisi, Element::Teisi2, Element::Command1, Element::Command2})
            lowestButton = std::min(lowestButton, zIndex(g.widget({e})));
        for (const ElementRef& r : stacking) EXPECT_LT(zIndex(g.widget(r)), lowestButton);
        closeScreen();
    }
}

TEST_F(Screens, OverlapsInPlayShowTheUpperElement)
{
    game::round::Board& b = open(Level::Strongest).board();
    // A rising credit line passes behind the silhouette and behind the buttons at the top right.
    b.watasi->show();
    // geometry() is in the parent's coordinates, and the parent is the window, so childAt() can
    // take the point unconverted.
    const QPoint overSilhouette = b.watasi->geometry().center();
    b.endme[0]->setGeometryTwips({450, 2500, 0, 555});
    b.endme[0]->setText(QStringLiteral("メッセージ：とてもとてもとてもとてもとても長い行"));
    // The line was given a width of 0 and relies on its text to widen it. If it did not reach the
    // silhouette, the next check would prove nothing.
    ASSERT_TRUE(b.endme[0]->geometry().contains(overSilhouette));
    // childAt() gives the topmost child at a point and passes over hidden ones, which is why the
    // silhouette had to be shown first.
    EXPECT_EQ(b.window->childAt(overSilhouette), b.watasi);
    b.endme[0]->setTopTwips(300);
    const QPoint overClose = b.command2->geometry().center();
    ASSERT_TRUE(b.endme[0]->geometry().contains(overClose));
    EXPECT_EQ(b.window->childAt(overClose), b.command2);
    // The Stop buttons lie over the hand button and the chant.
    EXPECT_TRUE(b.teisi->geometry().intersects(b.youso[game::kPlayerScissors]->geometry()));
    // Stacking is read from the child list here because the Stop buttons are still hidden and
    // childAt() would not find them.
    EXPECT_GT(zIndex(b.teisi), zIndex(b.youso[game::kPlayerScissors]));
    EXPECT_GT(zIndex(b.teisi2), zIndex(b.gourei0));
}

TEST_F(Screens, FocusAtOpeningAndTabOrderPerScreen)
{
    struct Row {
        Level level;
        Element focus;
        std::vector<Element> order;
    };
    // Normal and Strongest share one order and start on Go; Strong has the same buttons in reverse
    // and starts on Command2.
    for (const Row& r : {Row{Level::Normal,
                             Element::Go,
                             {Element::Teisi, Element::Go, Element::Teisi2, Element::Command1, Element::Command2}},
                         Row{Level::Strong,
                             Element::Command2,
                             {Element::Command2, Element::Command1, Element::Teisi2, Element::Go, Element::Teisi}},
                         Row{Level::Strongest,
                             Element::Go,
                             {Element::Teisi, Element::Go, Element::Teisi2, Element::Command1, Element::Command2}}}) {
        game::screens::GameScreen& g = open(r.level);
        EXPECT_EQ(g.window().focusWidget(), g.widget({r.focus}));
        // At opening the Stop buttons are hidden, so the tab key passes over them.
        std::vector<QWidget*> shown;
        for (Element e : r.order)
            if (e != Element::Teisi && e != Element::Teisi2) shown.push_back(g.widget({e}));
        // The modulo closes the ring. On Normal the three are Go, Command1 and Command2: Go leads
        // to Command1, Command1 to Command2, and (2 + 1) % 3 = 0 leads back to Go.
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(nextTabStop(shown[i]), shown[(i + 1) % shown.size()]) << int(r.level) << " " << i;
        // The Stop buttons take the focus like the other buttons, once shown; labels and pictures never.
        EXPECT_EQ(g.board().teisi->focusPolicy(), Qt::StrongFocus);
        EXPECT_EQ(g.board().teisi2->focusPolicy(), Qt::StrongFocus);
        EXPECT_EQ(g.board().deme->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(g.board().ten[game::kCpuScore]->focusPolicy(), Qt::NoFocus);
        closeScreen();
    }
}

TEST_F(Screens, EnterClosesTheStrongScreenAtOnceButStartsARoundElsewhere)
{
    game::screens::GameScreen& strong = open(Level::Strong);
    // Strong opens with the focus on Command2, so Enter presses the button that closes the screen.
    // The reference must not be used after this.
    QTest::keyClick(strong.window().focusWidget(), Qt::Key_Return);
    EXPECT_EQ(screen(), nullptr);
    for (Level level : {Level::Normal, Level::Strongest}) {
        game::screens::GameScreen& g = open(level);
        QTest::keyClick(g.window().focusWidget(), Qt::Key_Return);
        ASSERT_NE(screen(), nullptr);
        EXPECT_TRUE(g.board().go->isHidden());
        EXPECT_TRUE(g.board().goT->enabled());
        closeScreen();
    }
}

TEST_F(Screens, LabelsPicturesAndTheCheerIgnoreClicks)
{
    game::screens::GameScreen& g = open(Level::Normal);
    // Empties the record of what opening the screen sent, so that anything found later comes from
    // the clicks.
    takeCommands();
    for (QWidget* w :
         {static_cast<QWidget*>(g.board().ten[game::kCpuScore]), static_cast<QWidget*>(g.board().ten[game::kCpuName]),
          static_cast<QWidget*>(g.board().deme), static_cast<QWidget*>(g.board().deme2)})
        click(w);
    g.board().katip->show();
    click(g.board().katip);
    EXPECT_TRUE(commands().empty());
    EXPECT_FALSE(g.board().go->isHidden());
    // The count is exact: a click that started one more timer would raise it to 3.
    EXPECT_EQ(clock.pendingCount(), 2);  // the blink and the music loop
}

TEST_P(ScreenAtOpening, CpuNameWrapsOntoTwoLinesAtItsSlash)
{
    game::round::Board& b = open(GetParam()).board();
    platform::Label& name = *b.ten[game::kCpuName];
    const QFontMetrics metrics(name.font());
    // Repeats the wrapping at the label's own width with 1000 pixels of height to spare, so the
    // result tells how many lines the text takes.
    const QRect lines =
        metrics.boundingRect(QRect(0, 0, name.width(), 1000), Qt::TextWordWrap | Qt::AlignHCenter, name.text());
    // Two lines can be a little lower than two line spacings. With 14 pixels of text and 2 of
    // leading they take 30 pixels against a spacing of 16, and 30 / 16 = 1.875 rounds to 2.
    EXPECT_EQ(std::lround(double(lines.height()) / metrics.lineSpacing()), 2) << name.text().toStdString();
    // The first line holds the whole "ＣＰＵ/".
    EXPECT_GE(name.width(), metrics.horizontalAdvance(QStringLiteral("ＣＰＵ/")));
    const QRect design = game::screens::gameDesign(GetParam()).label(tenRef(game::kCpuName))->box.toPixels();
    EXPECT_NEAR(name.geometry().center().x(), design.center().x(), 1);
}
