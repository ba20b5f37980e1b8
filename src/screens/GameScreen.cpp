/*
 * Builds a level's window from its design and runs the round engine on it. The constructor makes
 * one widget per design row and files its pointer twice, in m_widgets for lookup by design name
 * and in the typed board. It then adds the timers, the announcer and last the engine, which is
 * given parts of that filled board. After that the owner calls load and show. Closing the window
 * leads to unload, which ends music, match end and timers before telling the owner.
 */
#include "screens/GameScreen.h"

#include "game/Texts.h"
#include "platform/TimerService.h"
#include "screens/Levels.h"
#include "screens/Pictures.h"

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace game::screens {
namespace {

// Sets up one element from its design: every element of a kind the same way.
void apply(platform::Label& label, const LabelDesign& d)
{
    label.setDesignFont(d.font);
    label.setColour(d.colour);
    label.setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label.setWordWrap(d.wrap);
    label.setSizing(d.sizing);
    label.setGeometryTwips(d.box);
    label.setText(d.text);
    // The window is not shown yet, so showing a child here only records that it is to appear with
    // the window; one hidden here stays hidden when the window opens.
    label.setVisible(d.shown);
}

void apply(platform::PictureBox& box, const PictureDesign& d)
{
    box.setGeometryTwips(d.box);
    box.setPicture(pictures().forArt(d.art));
    box.setBordered(d.bordered);
    box.setVisible(d.shown);
}

template <typename Button>
void applyButton(Button& button, const ButtonDesign& d)
{
    button.setGeometryTwips(d.box);
    button.setDesignFont(d.font);
    button.setVisible(d.shown);
}

void apply(platform::PressButton& button, const ButtonDesign& d)
{
    button.setCaption(d.text);
    applyButton(button, d);
}

void apply(platform::PushButton& button, const ButtonDesign& d)
{
    button.setText(d.text);
    // Only a designed face is set: resetting the palette would mark the button as having one of its own.
    if (d.face) button.setFaceColour(d.face);
    applyButton(button, d);
}

// Makes element E as the widget of its kind.
template <Element E>
typename ElementKind<E>::Widget* make(QWidget* parent, const ElementRow<E>& row)
{
    // The window is the Qt parent and deletes the widget with itself, so the raw pointers kept
    // elsewhere must not be deleted.
    auto* made = new typename ElementKind<E>::Widget(parent);
    apply(*made, row.look);
    return made;
}

// Where the round engine finds element E, under its design name: a place of E's own widget kind.
template <Element E>
typename ElementKind<E>::Widget*& boardSlot(round::Board& b, int index)
{
    // The pointer is returned by reference so that build can fill it. For a group, at() throws
    // std::out_of_range on an index past the end, and a negative index turns into a huge size_t
    // and is refused too. Single elements ignore the index.
    const auto i = static_cast<std::size_t>(index);
    if constexpr (E == Element::Deme)
        return b.deme;
    else if constexpr (E == Element::Deme2)
        return b.deme2;
    else if constexpr (E == Element::Youso)
        return b.youso.at(i);
    else if constexpr (E == Element::Katip)
        return b.katip;
    else if constexpr (E == Element::Watasi)
        return b.watasi;
    else if constexpr (E == Element::Gourei)
        return b.gourei0;
    else if constexpr (E == Element::Ten)
        return b.ten.at(i);
    else if constexpr (E == Element::Endme)
        return b.endme.at(i);
    else if constexpr (E == Element::Go)
        return b.go;
    else if constexpr (E == Element::Teisi)
        return b.teisi;
    else if constexpr (E == Element::Teisi2)
        return b.teisi2;
    else if constexpr (E == Element::Command1)
        return b.command1;
    else {
        static_assert(E == Element::Command2, "every element has its place on the board");
        return b.command2;
    }
}

}  // namespace

GameScreen::GameScreen(const GameDesign& design, platform::TimerService& timers, platform::RandomSource& random,
                       round::RouletteCounters& counters, GameScreenHooks hooks)
    : m_design(design),
      m_hooks(std::move(hooks)),
      m_text1(design.text1),
      m_text2(design.text2)
{
    build();
    buildTimers(timers);
    m_announcer = platform::makeAnnouncer(*m_window);
    // Comes last because partsOf takes the board that build and buildTimers have filled. The
    // unlock hook is tested at each call, since the owner may leave it empty.
    m_engine = std::make_unique<round::RoundEngine>(round::partsOf(m_board),
                                                    round::RoundContext{levelRow(m_design.level).play, counters, random,
                                                                        [this] {
                                                                            if (m_hooks.unlockNextLevel)
                                                                                m_hooks.unlockNextLevel();
                                                                        },
                                                                        m_design.heightTwips, m_announcer.get()});
}

// Members go in reverse order of declaration: the engine and the announcer first, then the timers,
// and the window with its widgets last, so the engine never outlives what it works on.
GameScreen::~GameScreen() = default;

void GameScreen::build()
{
    const GameDesign& d = m_design;
    m_window = std::make_unique<platform::Window>();
    platform::Window* w = m_window.get();
    w->setWindowTitle(d.caption);
    w->setClientSizeTwips(d.widthTwips, d.heightTwips);
    w->setBackground(d.background);
    w->setOnClose([this] { unload(); });
    m_board.window = w;

    for (const ElementDesign& e : d.elements) {
        std::visit(
            [this, w](const auto& row) {
                using Row = std::decay_t<decltype(row)>;
                auto* made = make(w, row);
                m_widgets.emplace_back(row.ref(), made);
                boardSlot<Row::element>(m_board, row.index) = made;
            },
            e);
    }
    m_board.text1 = &m_text1;
    m_board.text2 = &m_text2;

    m_board.command2->setOnClick([w] { w->close(); });
    m_board.command1->setOnClick([this] {
        if (m_hooks.openHomepage) m_hooks.openHomepage(m_window.get());
    });

    // These three find widgets through m_widgets, so they must follow the loop that fills it.
    applyStacking();
    applyTabOrder();
    describeSides();
}

void GameScreen::describeSides()
{
    // Whose hand, score and reach or result each of these shows, for assistive technology, by the names the
    // screen gives the two sides: a new score is then read as "1" of the computer's or of mine.
    const QString& cpu = texts::kCpuSide;
    const LabelDesign* playerName = m_design.label({Element::Ten, kPlayerName});
    const QString player = playerName ? playerName->text : QString();
    const std::pair<ElementRef, QString> sides[] = {
        {{Element::Deme2}, cpu},   {{Element::Ten, kCpuScore}, cpu},       {{Element::Ten, kCpuReach}, cpu},
        {{Element::Deme}, player}, {{Element::Ten, kPlayerScore}, player}, {{Element::Ten, kPlayerReach}, player},
    };
    for (const auto& [element, whose] : sides)
        if (QWidget* w = widget(element)) w->setAccessibleDescription(whose);
}

void GameScreen::buildTimers(platform::TimerService& timers)
{
    const round::LevelPlay& play = levelRow(m_design.level).play;
    const round::LevelRules& rules = play.rules;
    auto make = [&](const char* name, int interval) {
        // The unique_ptr keeps each timer at one address while the vector grows, so the pointers
        // in m_timerList and the board stay good. A timer made without this lambda would be missed
        // by stopAllTimers.
        m_timerStore.push_back(std::make_unique<platform::Timer>(timers, name, interval));
        m_timerList.push_back(m_timerStore.back().get());
        return m_timerStore.back().get();
    };
    m_board.goT = make("goT", round::kGoMs);
    m_board.goureiT = make("goureiT", round::kGoureiMs);
    m_board.goureiTT = make("goureiTT", round::kGoureiTTMs);
    m_board.goureiT2 = make("goureiT2", round::kGoureiT2Ms);
    m_board.hanT = make("hanT", round::kHanMs);
    m_board.katiT = make("katiT", rules.katiMs);
    m_board.waraiT = make("waraiT", round::kWaraiMs);
    m_board.atodasiT = make("atodasiT", rules.atodasiLateMs);
    m_board.taiT = make("taiT", rules.taiMs);
    m_board.syouri = make("syouri", round::kSyouriMs);
    m_board.syouri2 = make("syouri2", round::kSyouriMs);
    m_board.roopT = make("roopT", play.loopIntervalMs);
    if (play.endsInCredits) m_board.endingT = make("endingT", round::kEndingMs);
}

// Gives nullptr for an element this level's design lacks, such as Watasi on a level without
// credits.
QWidget* GameScreen::widget(ElementRef ref) const
{
    for (const auto& [made, w] : m_widgets)
        if (made == ref) return w;
    return nullptr;
}

// A raised widget goes above its siblings, so the last one raised ends on top: for a list A, B, C
// the calls go C, B, A. Labels and pictures not in the list stay beneath the listed ones.
void GameScreen::applyStacking()
{
    // Raise from the bottom of the list up, then the buttons above every label and picture.
    for (auto it = m_design.stacking.rbegin(); it != m_design.stacking.rend(); ++it)
        if (QWidget* w = widget(*it)) w->raise();
    for (const ElementDesign& e : m_design.elements)
        if (lookOf<ButtonDesign>(e)) widget(refOf(e))->raise();
}

void GameScreen::applyTabOrder()
{
    // Links neighbours into a chain: for A, B, C the calls are A to B, then B to C. Starting at 1
    // means an empty or one-entry list makes no call.
    for (size_t i = 1; i < m_design.tabOrder.size(); ++i)
        QWidget::setTabOrder(widget(m_design.tabOrder[i - 1]), widget(m_design.tabOrder[i]));
}

void GameScreen::load() { m_engine->music().start(); }

void GameScreen::show()
{
    m_window->showCentred();
    m_window->activateWindow();
    if (QWidget* focus = widget(m_design.focus)) focus->setFocus(Qt::ActiveWindowFocusReason);
}

// The owner is told last, after the timers are off: Navigation answers by showing the title and
// taking this object over for deletion. It queues that deletion, because this function and the
// window's close handling are still on the stack.
void GameScreen::unload()
{
    m_engine->music().stop();
    m_engine->matchEnd().close();
    stopAllTimers();
    if (m_hooks.closed) m_hooks.closed();
}

void GameScreen::stopAllTimers()
{
    for (platform::Timer* timer : m_timerList) timer->setEnabled(false);
}

}  // namespace game::screens
