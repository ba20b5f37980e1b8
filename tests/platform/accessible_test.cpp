// The platform's elements as assistive technology meets them: roles and names, the order a window's elements
// are read in, press actions only where the mouse could act, and when a label's text is announced.

#include "AccessibleTree.h"

#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/PressButton.h"
#include "platform/PushButton.h"
#include "platform/Window.h"

#include <QAccessibleActionInterface>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

using accessible::EventLog;
using platform::Label;

}  // namespace

// Failures show the texts themselves.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Each test starts with an unshown window of 6000 by 3000 twips holding one label near its top
// left, and shows the window itself when it is ready. Tests that count events clear the log after
// their own preparation, so the counts cover only the steps that follow.
class Elements : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<platform::Window>();
        window->setWindowTitle(QStringLiteral("枠"));
        window->setClientSizeTwips(6000, 3000);
        label = new Label(window.get());
        label->setSizing(Label::Sizing::ToTextKeepLeft);
        label->setGeometryTwips({300, 300, 1500, 400});
        label->setText(QStringLiteral("最初"));
    }

    int named() const { return log.count(label, QAccessible::NameChanged); }

    // Declared before the window: members are destroyed in reverse order, so the window and its
    // elements go while the log still exists.
    EventLog log;
    std::unique_ptr<platform::Window> window;
    Label* label = nullptr;
};

// One step done to a shown window's label, and how many name changes it announces.
struct AnnounceCase {
    // Becomes the last part of the test's name, so it has to be unique in its list and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<void(Label&)> before;  // done first, not counted
    std::function<void(Label&)> step;
    int announced;
};

class LabelAnnouncements : public Elements, public ::testing::WithParamInterface<AnnounceCase> {};

// The window is shown and the preparation run before the log is cleared, so whatever they announce
// cannot be mistaken for the work of the step.
TEST_P(LabelAnnouncements, AnnounceWhatANewTextOrANewSightBrings)
{
    window->show();
    if (GetParam().before) GetParam().before(*label);
    log.clear();
    GetParam().step(*label);
    EXPECT_EQ(named(), GetParam().announced);
}

// Blinks the label without returning to the event loop in between, and leaves it shown.
void hideAndShow(Label& l, int times)
{
    for (int i = 0; i < times; ++i) {
        l.hide();
        l.show();
    }
}

// By these cases a changed text is announced at once, even while hidden, and a label coming into
// sight is announced unless its text was already announced in sight. The window's own showing does
// not count as such an announcement: the starting text is still announced when the label rises
// into sight.
INSTANTIATE_TEST_SUITE_P(
    Steps, LabelAnnouncements,
    ::testing::Values(AnnounceCase{"NewTextInSight", {}, [](Label& l) { l.setText(QStringLiteral("次")); }, 1},
                      AnnounceCase{"SameTextAgain", {}, [](Label& l) { l.setText(QStringLiteral("最初")); }, 0},
                      AnnounceCase{"BlinkOfAnAnnouncedText", [](Label& l) { l.setText(QStringLiteral("勝ち")); },
                                   [](Label& l) { hideAndShow(l, 5); }, 0},
                      AnnounceCase{"FirstShowingOfAHiddenLabel",
                                   [](Label& l) {
                                       l.hide();
                                       l.setText(QStringLiteral("リーチ"));
                                   },
                                   [](Label& l) {
                                       l.show();
                                       hideAndShow(l, 3);
                                   },
                                   1},  // its showing; the blink after adds nothing
                      AnnounceCase{"TextWrittenWhileHiddenIsReadAsItShows", [](Label& l) { l.hide(); },
                                   [](Label& l) {
                                       // Two events, since the write falls inside the step here:
                                       // one for the changed text, and one for the showing,
                                       // because a text written while hidden has not yet been
                                       // announced in sight.
                                       l.setText(QStringLiteral("あ い"));
                                       l.show();
                                   },
                                   2},
                      AnnounceCase{"ShownAgainWithTheTextLastHeard",
                                   [](Label& l) {
                                       // Written before the hide, so the text was announced in
                                       // sight; showing the label again brings nothing new.
                                       l.setText(QStringLiteral("け ん"));
                                       l.hide();
                                   },
                                   [](Label& l) { l.show(); }, 0},
                      AnnounceCase{"RisingIntoSight", [](Label& l) { l.setTopTwips(3000); },
                                   [](Label& l) {
                                       // Thirty-nine moves, from 2950 up to 1050. The first
                                       // already lifts the label's top over the window's bottom
                                       // edge at 3000, so the other thirty-eight must add nothing.
                                       for (int top = 2950; top > 1000; top -= 50) l.setTopTwips(top);
                                   },
                                   1},
                      AnnounceCase{"LeavingSightAndComingBack", [](Label& l) { l.setTopTwips(3000); },
                                   [](Label& l) {
                                       // In at 1000, out above the top edge at -2000, out below
                                       // the bottom edge at 3000, then in again. Only the first
                                       // entry is announced, as the text has not changed since.
                                       l.setTopTwips(1000);
                                       l.setTopTwips(-2000);
                                       l.setTopTwips(3000);
                                       l.setTopTwips(1000);
                                   },
                                   1}),
    [](const auto& info) { return std::string(info.param.name); });

// A label that appears because its window does stays silent, unlike one shown by itself in a shown
// window. The hide and second show check that bringing the window back does not count as the
// labels' coming into sight either.
TEST_F(Elements, AWindowShowingItsLabelsAnnouncesNoneOfThem)
{
    auto* second = new Label(window.get());
    second->setText(QStringLiteral("二つ目"));
    log.clear();
    window->show();
    window->hide();
    window->show();
    EXPECT_EQ(named(), 0);
    EXPECT_EQ(log.count(second, QAccessible::NameChanged), 0);
}

TEST_F(Elements, AWrittenTextIsAlsoSentAsTheTextThatWentAndCame)
{
    window->show();
    log.clear();
    label->setText(QStringLiteral("次"));
    int updates = 0;
    for (const EventLog::Entry& e : log.entries()) {
        if (e.object != label || e.type != QAccessible::TextUpdated) continue;
        ++updates;
        EXPECT_EQ(e.name, "次");
    }
    // Needed beside the check in the loop, which would pass unnoticed if no update had been sent.
    EXPECT_EQ(updates, 1);
}

TEST_F(Elements, ALabelBeyondItsWindowsEdgeIsOutOfSight)
{
    window->show();
    QAccessibleInterface* iface = accessible::of(label);
    EXPECT_FALSE(iface->state().offscreen);
    label->setTopTwips(3000);  // its top at the window's bottom edge
    EXPECT_TRUE(iface->state().offscreen);
    // Offscreen and invisible are separate states: a label beyond the edge is still a shown one.
    EXPECT_FALSE(iface->state().invisible);
    // 15 twips inside the edge, which is one pixel at 96 dots per inch: a strip that thin is
    // enough to be in sight.
    label->setTopTwips(2985);
    EXPECT_FALSE(iface->state().offscreen);
    label->hide();
    EXPECT_TRUE(iface->state().invisible);
}

TEST_F(Elements, RolesAndNamesComeFromTheElementsOwnTexts)
{
    auto* box = new platform::PictureBox(window.get());
    box->setPicture(platform::Picture::blank(QStringLiteral("なし")));
    auto* push = new platform::PushButton(window.get());
    push->setText(QStringLiteral("勝　負"));
    auto* press = new platform::PressButton(window.get());
    // The ampersand must reach the name as it stands, not be dropped as the mark of a shortcut
    // letter.
    press->setCaption(QStringLiteral("A&B"));
    window->show();

    struct Expected {
        QObject* element;
        QAccessible::Role role;
        const char* name;
    };
    for (const Expected& e :
         {Expected{window.get(), QAccessible::Window, "枠"}, Expected{label, QAccessible::StaticText, "最初"},
          Expected{box, QAccessible::Graphic, "なし"}, Expected{push, QAccessible::Button, "勝　負"},
          Expected{press, QAccessible::Button, "A&B"}}) {
        QAccessibleInterface* iface = accessible::of(e.element);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), e.role) << e.name;
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(e.name));
    }
    label->setLink(true);
    EXPECT_EQ(accessible::of(label)->role(), QAccessible::Link);

    // A new picture with a new name is announced; another picture of the same name is not.
    log.clear();
    box->setPicture(platform::Picture::blank(QStringLiteral("なし")));
    EXPECT_EQ(log.count(box, QAccessible::NameChanged), 0);
    box->setPicture(platform::Picture::blank(QStringLiteral("グー")));
    EXPECT_EQ(log.count(box, QAccessible::NameChanged), 1);
    EXPECT_EQ(accessible::of(box)->text(QAccessible::Name), "グー");
}

TEST_F(Elements, AWindowReadsItsElementsInTheOrderTheyWereMadeWhateverTheirStacking)
{
    auto* second = new Label(window.get());
    auto* third = new platform::PictureBox(window.get());
    // Exactly over the label, so the label's centre lies in both elements and only the stacking
    // decides which of them is found there.
    third->setGeometry(label->geometry());
    // This and the next line leave the stacking as second, third, label from the bottom up. Qt
    // keeps a widget's children in stacking order, so a reading order taken straight from that
    // list would fail here.
    label->raise();
    second->lower();
    window->show();
    QAccessibleInterface* root = accessible::of(window.get());
    ASSERT_EQ(root->childCount(), 3);
    const QObject* order[] = {label, second, third};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(root->child(i)->object(), order[i]);
        EXPECT_EQ(root->indexOfChild(root->child(i)), i);
    }
    // What lies at a point is the topmost element there.
    const QPoint inside = label->mapToGlobal(label->rect().center());
    EXPECT_EQ(root->childAt(inside.x(), inside.y())->object(), label);
    third->raise();
    EXPECT_EQ(root->childAt(inside.x(), inside.y())->object(), third);
    delete second;
    EXPECT_EQ(root->childCount(), 2);
}

// An element whose press action does what the mouse does, only while the mouse could reach it.
struct PressCase {
    const char* name;
    // Makes the element as a child of `parent`, with a handler that counts in `acted`. The handler
    // holds a reference to the test's local counter, so it must not run once the test body has
    // ended.
    std::function<QWidget*(QWidget* parent, int& acted)> make;
    QStringList actions;
};

class PressActions : public Elements, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressActions, ActOnlyWhileShownAndEnabled)
{
    int acted = 0;
    QWidget* element = GetParam().make(window.get(), acted);
    window->show();
    EXPECT_EQ(accessible::actionsOf(element), GetParam().actions);
    accessible::press(element);
    EXPECT_EQ(acted, 1);
    element->hide();
    accessible::press(element);
    EXPECT_EQ(acted, 1) << "pressed while hidden";
    // Shown again first, so that the next press can be refused only for being disabled.
    element->show();
    element->setEnabled(false);
    accessible::press(element);
    EXPECT_EQ(acted, 1) << "pressed while disabled";
    EXPECT_FALSE(accessible::actionsOf(element).contains(QAccessibleActionInterface::pressAction()));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PressActions,
                         ::testing::Values(PressCase{"PushButton",
                                                     [](QWidget* parent, int& acted) {
                                                         auto* b = new platform::PushButton(parent);
                                                         b->setOnClick([&acted] { ++acted; });
                                                         return b;
                                                     },
                                                     {"Press", "SetFocus"}},
                                           PressCase{"PressButton",
                                                     [](QWidget* parent, int& acted) {
                                                         auto* b = new platform::PressButton(parent);
                                                         b->setOnPress([&acted] { ++acted; });
                                                         return b;
                                                     },
                                                     {"Press", "SetFocus"}},
                                           PressCase{"ClickablePicture",
                                                     [](QWidget* parent, int& acted) {
                                                         auto* p = new platform::PictureBox(parent);
                                                         p->setOnClick([&acted] { ++acted; });
                                                         return p;
                                                     },
                                                     {"Press"}},
                                           PressCase{"Link",
                                                     [](QWidget* parent, int& acted) {
                                                         auto* l = new Label(parent);
                                                         l->setText(QStringLiteral("お読みください"));
                                                         // It is this flag that brings the press action: a
                                                         // label with a click handler but no link offers
                                                         // none.
                                                         l->setLink(true);
                                                         l->setOnClick([&acted] { ++acted; });
                                                         return l;
                                                     },
                                                     {"Press"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The label has a click handler but is no link, and the picture has no handler, so each lacks what
// its pressable counterpart in PressActions has. Pressing the label must then leave its handler
// uncalled.
TEST_F(Elements, PlainLabelsAndPicturesOfferNoPress)
{
    int clicks = 0;
    label->setOnClick([&clicks] { ++clicks; });
    auto* box = new platform::PictureBox(window.get());
    window->show();
    EXPECT_TRUE(accessible::actionsOf(label).isEmpty());
    EXPECT_TRUE(accessible::actionsOf(box).isEmpty());
    accessible::press(label);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
