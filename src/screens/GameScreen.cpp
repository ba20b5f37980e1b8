#include "screens/GameScreen.h"

#include "game/Texts.h"
#include "platform/TimerService.h"
#include "screens/Levels.h"
#include "screens/Pictures.h"

#include <QAbstractButton>

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace game::screens {
namespace {

void applyLabel(platform::Label& label, const LabelDesign& d)
{
    label.setDesignFont(d.font);
    label.setColour(d.colour);
    label.setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label.setWordWrap(d.wrap);
    label.setSizing(d.sizing);
    label.setGeometryTwips(d.box);
    label.setText(d.text);
    label.setVisible(d.shown);
}

void applyPicture(platform::PictureBox& box, const PictureDesign& d)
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

// One element made from its design, by the kind of widget its Board member holds.
void create(QWidget* parent, const PictureDesign& d, platform::PictureBox*& out)
{
    out = new platform::PictureBox(parent);
    applyPicture(*out, d);
}

void create(QWidget* parent, const LabelDesign& d, platform::Label*& out)
{
    out = new platform::Label(parent);
    applyLabel(*out, d);
}

void create(QWidget* parent, const ButtonDesign& d, platform::PushButton*& out)
{
    out = new platform::PushButton(parent);
    out->setText(d.text);
    // Only a designed face is set: resetting the palette would mark the button as having one of its own.
    if (d.face) out->setFaceColour(d.face);
    applyButton(*out, d);
}

void create(QWidget* parent, const ButtonDesign& d, platform::PressButton*& out)
{
    out = new platform::PressButton(parent);
    out->setCaption(d.text);
    applyButton(*out, d);
}

// The shapes an element takes in the design and on the Board: one element, one that only some screens
// have, or a group of members by index.
template <typename D>
std::size_t memberCount(const D&)
{
    return 1;
}
template <typename D>
std::size_t memberCount(const std::vector<D>& group)
{
    return group.size();
}
template <typename D, std::size_t N>
std::size_t memberCount(const std::array<D, N>&)
{
    return N;
}

template <typename D>
const D* designOf(const D& one, std::size_t i)
{
    return i == 0 ? &one : nullptr;
}
template <typename D>
const D* designOf(const std::optional<D>& some, std::size_t i)
{
    return i == 0 && some ? &*some : nullptr;
}
template <typename D>
const D* designOf(const std::vector<D>& group, std::size_t i)
{
    return i < group.size() ? &group[i] : nullptr;
}
template <typename D, std::size_t N>
const D* designOf(const std::array<D, N>& group, std::size_t i)
{
    return i < N ? &group[i] : nullptr;
}
template <typename D, std::size_t N>
const D* designOf(const std::array<std::optional<D>, N>& group, std::size_t i)
{
    if (i >= N) return nullptr;
    const std::optional<D>& member = group[i];
    return member ? &*member : nullptr;
}

template <typename W>
W** slotOf(W*& one, std::size_t i)
{
    return i == 0 ? &one : nullptr;
}
template <typename W, std::size_t N>
W** slotOf(std::array<W*, N>& group, std::size_t i)
{
    return i < N ? &group[i] : nullptr;
}

template <typename W>
W* widgetOf(W* one, std::size_t i)
{
    return i == 0 ? one : nullptr;
}
template <typename W, std::size_t N>
W* widgetOf(const std::array<W*, N>& group, std::size_t i)
{
    return i < N ? group[i] : nullptr;
}

template <typename T>
constexpr bool kIsArray = false;
template <typename T, std::size_t N>
constexpr bool kIsArray<std::array<T, N>> = true;

template <typename T>
struct WidgetOfSlot {
    using type = std::remove_pointer_t<T>;
};
template <typename W, std::size_t N>
struct WidgetOfSlot<std::array<W*, N>> {
    using type = W;
};

// An element's row: where its design lies, which Board member holds it, and what that gives the screen.
struct ElementRow {
    Element element;
    bool button;
    std::size_t (*count)(const GameDesign& design);
    bool (*designed)(const GameDesign& design, std::size_t index);
    void (*create)(QWidget* parent, const GameDesign& design, round::Board& board);
    QWidget* (*find)(const round::Board& board, std::size_t index);
};

template <Element E, auto Design, auto Member>
constexpr ElementRow row()
{
    using DesignField = std::remove_cvref_t<decltype(std::declval<GameDesign>().*Design)>;
    using BoardField = std::remove_cvref_t<decltype(std::declval<round::Board>().*Member)>;
    using Widget = typename WidgetOfSlot<BoardField>::type;
    if constexpr (kIsArray<DesignField> && kIsArray<BoardField>)
        static_assert(std::tuple_size_v<DesignField> == std::tuple_size_v<BoardField>,
                      "a group has as many Board members as designed members");
    return {E,
            std::is_base_of_v<QAbstractButton, Widget>,
            [](const GameDesign& d) { return memberCount(d.*Design); },
            [](const GameDesign& d, std::size_t i) { return designOf(d.*Design, i) != nullptr; },
            [](QWidget* parent, const GameDesign& d, round::Board& b) {
                for (std::size_t i = 0; i < memberCount(d.*Design); ++i)
                    if (const auto* design = designOf(d.*Design, i))
                        if (Widget** slot = slotOf(b.*Member, i)) create(parent, *design, *slot);
            },
            [](const round::Board& b, std::size_t i) -> QWidget* { return widgetOf(b.*Member, i); }};
}

// Every element of a game screen, in the order they are created; the buttons are raised above the rest
// in this order too.
using round::Board;
constexpr std::array kElements{
    row<Element::Deme, &GameDesign::deme, &Board::deme>(),
    row<Element::Deme2, &GameDesign::deme2, &Board::deme2>(),
    row<Element::Youso, &GameDesign::youso, &Board::youso>(),
    row<Element::Katip, &GameDesign::katip, &Board::katip>(),
    row<Element::Watasi, &GameDesign::watasi, &Board::watasi>(),
    row<Element::Gourei, &GameDesign::gourei0, &Board::gourei0>(),
    row<Element::Ten, &GameDesign::ten, &Board::ten>(),
    row<Element::Endme, &GameDesign::endme, &Board::endme>(),
    row<Element::Go, &GameDesign::go, &Board::go>(),
    row<Element::Teisi, &GameDesign::teisi, &Board::teisi>(),
    row<Element::Teisi2, &GameDesign::teisi2, &Board::teisi2>(),
    row<Element::Command1, &GameDesign::command1, &Board::command1>(),
    row<Element::Command2, &GameDesign::command2, &Board::command2>(),
};

constexpr bool rowsFollowTheElements()
{
    for (std::size_t i = 0; i < kElements.size(); ++i)
        if (static_cast<std::size_t>(kElements[i].element) != i) return false;
    return true;
}
static_assert(rowsFollowTheElements(), "one row per Element, in the enumeration's order");

const ElementRow& rowOf(Element element) { return kElements[static_cast<std::size_t>(element)]; }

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
    m_engine = std::make_unique<round::RoundEngine>(m_board,
                                                    round::RoundContext{levelRow(m_design.level).play, counters, random,
                                                                        [this] {
                                                                            if (m_hooks.unlockNextLevel)
                                                                                m_hooks.unlockNextLevel();
                                                                        },
                                                                        m_design.heightTwips});
}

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

    for (const ElementRow& r : kElements) r.create(w, d, m_board);
    m_board.text1 = &m_text1;
    m_board.text2 = &m_text2;

    m_board.command2->setOnClick([w] { w->close(); });
    m_board.command1->setOnClick([this] {
        if (m_hooks.openHomepage) m_hooks.openHomepage(m_window.get());
    });

    applyStacking();
    applyTabOrder();
    describeSides();
}

void GameScreen::describeSides()
{
    // Whose hand, score and reach or result each of these shows, for assistive technology, by the names the
    // screen gives the two sides: a new score is then read as "1" of the computer's or of mine.
    const QString& cpu = texts::kCpuSide;
    const std::optional<LabelDesign>& playerName = m_design.ten[kPlayerName];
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
    m_board.atodasiT = make("atodasiT", rules.atodasiLateMs);
    m_board.taiT = make("taiT", rules.taiMs);
    m_board.syouri = make("syouri", round::kSyouriMs);
    m_board.syouri2 = make("syouri2", round::kSyouriMs);
    m_board.roopT = make("roopT", play.loopIntervalMs);
    if (play.endsInCredits) m_board.endingT = make("endingT", round::kEndingMs);
}

QWidget* GameScreen::widget(ElementRef ref) const
{
    if (ref.index < 0) return nullptr;
    return rowOf(ref.element).find(m_board, static_cast<std::size_t>(ref.index));
}

std::vector<ElementRef> GameScreen::elementsOf(const GameDesign& design)
{
    std::vector<ElementRef> all;
    for (const ElementRow& r : kElements)
        for (std::size_t i = 0; i < r.count(design); ++i)
            if (r.designed(design, i)) all.push_back({r.element, static_cast<int>(i)});
    return all;
}

bool GameScreen::isButton(Element element) { return rowOf(element).button; }

void GameScreen::applyStacking()
{
    // Raise from the bottom of the list up, then the buttons above every label and picture.
    for (auto it = m_design.stacking.rbegin(); it != m_design.stacking.rend(); ++it)
        if (QWidget* w = widget(*it)) w->raise();
    for (const ElementRef& ref : elementsOf(m_design))
        if (isButton(ref.element)) widget(ref)->raise();
}

void GameScreen::applyTabOrder()
{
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
