// The Tab key walks each game screen's shown buttons in its designed order in every phase of a round, the
// Stop buttons included while they are shown, and no key on a focused Stop does anything.

#include "RoundFixture.h"

#include "screens/GameScreen.h"

#include <algorithm>

namespace {

using game::screens::Element;

// What shows the round has reached, and so which buttons the walk can meet.
enum class Phase { Opening, Normal, LatePlay, Timing };

struct Walk {
    Level level;
    std::vector<Element> order;
};
const std::vector<Element> kNormalOrder{Element::Teisi, Element::Go, Element::Teisi2, Element::Command1,
                                        Element::Command2};
const Walk kWalks[] = {
    {Level::Normal, kNormalOrder},
    {Level::Strong, {Element::Command2, Element::Command1, Element::Teisi2, Element::Go, Element::Teisi}},
    {Level::Strongest, kNormalOrder},
};

// The buttons each phase shows.
std::vector<Element> shownIn(Phase phase)
{
    switch (phase) {
    case Phase::Opening: return {Element::Go, Element::Command1, Element::Command2};
    case Phase::Normal: return {Element::Command1, Element::Command2};
    case Phase::LatePlay: return {Element::Teisi, Element::Command1, Element::Command2};
    case Phase::Timing: return {Element::Teisi2, Element::Command1, Element::Command2};
    }
    return {};
}

// Everything a stray key could change: the clock and its timers, every label, picture and button shown,
// the hands in the displays, the sound commands.
struct Snapshot {
    std::int64_t now;
    std::vector<std::string> pending;
    std::vector<QString> texts;
    std::vector<bool> shown;
    std::vector<const void*> pictures;
    size_t commands;
    bool operator==(const Snapshot&) const = default;
};

class TabWalk : public RoundFixture {
protected:
    QWidget* focused() { return screen()->window().focusWidget(); }
    QWidget* widget(Element e) { return screen()->widget({e}); }

    // Takes the open screen, at 0 : 0, into the phase. The screen is the active window, as it is for a
    // player, so that the focus leaves a button as it hides.
    void enter(Phase phase)
    {
        screen()->window().activateWindow();
        QCoreApplication::processEvents();
        ASSERT_TRUE(screen()->window().isActiveWindow());
        if (phase == Phase::Opening) return;
        if (phase == Phase::LatePlay) playRound(RoundOutcome::PlayerPoint);
        if (phase == Phase::Timing) playRounds({RoundOutcome::PlayerPoint, RoundOutcome::CpuPoint});
        if (phase == Phase::LatePlay) random.push(handValue(game::kCpuRock));
        click(board().go);
        clock.advance(kCountInMs);
        if (phase == Phase::Normal) clock.advance(game::round::kGoureiT2Ms);
    }

    // The focus after each of `steps` presses of `key`, starting where the focus is.
    std::vector<QWidget*> walk(Qt::Key key, size_t steps)
    {
        std::vector<QWidget*> seen;
        for (size_t i = 0; i < steps; ++i) {
            QTest::keyClick(focused(), key);
            seen.push_back(focused());
        }
        return seen;
    }

    Snapshot snapshot()
    {
        Snapshot s{clock.now(), pending(), {}, {}, {}, commands().size()};
        for (QObject* child : screen()->window().children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w) continue;
            s.shown.push_back(!w->isHidden());
            if (auto* label = qobject_cast<platform::Label*>(w)) s.texts.push_back(label->text());
            if (auto* box = qobject_cast<platform::PictureBox*>(w)) s.pictures.push_back(box->picture().get());
        }
        return s;
    }
};

TEST_F(TabWalk, TabAndBacktabVisitTheShownButtonsInTheDesignedOrderInEveryPhase)
{
    for (const Walk& w : kWalks) {
        for (Phase phase : {Phase::Opening, Phase::Normal, Phase::LatePlay, Phase::Timing}) {
            SCOPED_TRACE(testing::Message() << "level " << int(w.level) << " phase " << int(phase));
            open(w.level);
            enter(phase);
            const std::vector<Element> shown = shownIn(phase);
            std::vector<QWidget*> cycle;
            for (Element e : w.order) {
                const bool expectShown = std::find(shown.begin(), shown.end(), e) != shown.end();
                EXPECT_EQ(!widget(e)->isHidden(), expectShown) << int(e);
                if (expectShown) cycle.push_back(widget(e));
            }
            const auto at = std::find(cycle.begin(), cycle.end(), focused());
            ASSERT_NE(at, cycle.end()) << "the focus is off the shown buttons " << focused();
            const size_t start = static_cast<size_t>(at - cycle.begin());
            std::vector<QWidget*> forward, backward;
            for (size_t i = 1; i <= cycle.size(); ++i) {
                forward.push_back(cycle[(start + i) % cycle.size()]);
                backward.push_back(cycle[(start + cycle.size() * 2 - i) % cycle.size()]);
            }
            EXPECT_EQ(walk(Qt::Key_Tab, cycle.size()), forward);
            EXPECT_EQ(walk(Qt::Key_Backtab, cycle.size()), backward);
            closeScreen();
        }
    }
}

TEST_F(TabWalk, KeysOnAFocusedStopChangeNothingAndTheMouseStillStops)
{
    struct Stop {
        Phase phase;
        Element stop;
    };
    for (const Walk& w : kWalks) {
        for (const Stop& s : {Stop{Phase::LatePlay, Element::Teisi}, Stop{Phase::Timing, Element::Teisi2}}) {
            SCOPED_TRACE(testing::Message() << "level " << int(w.level) << " stop " << int(s.stop));
            open(w.level);
            enter(s.phase);
            QWidget* stop = widget(s.stop);
            for (int i = 0; i < 3 && focused() != stop; ++i) QTest::keyClick(focused(), Qt::Key_Tab);
            ASSERT_EQ(focused(), stop);
            takeCommands();
            const Snapshot before = snapshot();
            for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_S}) QTest::keyClick(stop, key);
            EXPECT_TRUE(snapshot() == before);
            EXPECT_EQ(focused(), stop);
            // The roulette runs on under the focused Stop until the mouse goes down on it.
            clock.advance(board().atodasiT->interval());
            EXPECT_FALSE(stop->isHidden());
            EXPECT_TRUE(isPending("atodasiT"));
            QTest::mousePress(stop, Qt::LeftButton);
            EXPECT_TRUE(stop->isHidden());
            EXPECT_TRUE(isPending("hanT"));
            EXPECT_FALSE(isPending("atodasiT"));
            QTest::mouseRelease(stop, Qt::LeftButton);
            closeScreen();
        }
    }
}

}  // namespace
