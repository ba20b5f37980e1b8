#include "screens/GameScreen.h"

#include "game/Texts.h"
#include "platform/TimerService.h"
#include "screens/Levels.h"
#include "screens/Pictures.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <variant>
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

// Makes one element from its design: every element of a kind the same way.
QWidget* make(QWidget* parent, const PictureDesign& d)
{
    auto* box = new platform::PictureBox(parent);
    applyPicture(*box, d);
    return box;
}

QWidget* make(QWidget* parent, const LabelDesign& d)
{
    auto* label = new platform::Label(parent);
    applyLabel(*label, d);
    return label;
}

QWidget* make(QWidget* parent, const ButtonDesign& d)
{
    if (d.press) {
        auto* button = new platform::PressButton(parent);
        button->setCaption(d.text);
        applyButton(*button, d);
        return button;
    }
    auto* button = new platform::PushButton(parent);
    button->setText(d.text);
    // Only a designed face is set: resetting the palette would mark the button as having one of its own.
    if (d.face) button->setFaceColour(d.face);
    applyButton(*button, d);
    return button;
}

// Hands an element to the Board under its design name, where the round engine works on it.
void bind(round::Board& b, ElementRef ref, QWidget* w)
{
    const auto i = static_cast<std::size_t>(ref.index);
    auto* picture = dynamic_cast<platform::PictureBox*>(w);
    auto* label = dynamic_cast<platform::Label*>(w);
    auto* push = dynamic_cast<platform::PushButton*>(w);
    auto* press = dynamic_cast<platform::PressButton*>(w);
    switch (ref.element) {
    case Element::Deme: b.deme = picture; break;
    case Element::Deme2: b.deme2 = picture; break;
    case Element::Youso: b.youso.at(i) = picture; break;
    case Element::Katip: b.katip = picture; break;
    case Element::Watasi: b.watasi = picture; break;
    case Element::Gourei: b.gourei0 = label; break;
    case Element::Ten: b.ten.at(i) = label; break;
    case Element::Endme: b.endme.at(i) = label; break;
    case Element::Go: b.go = push; break;
    case Element::Teisi: b.teisi = press; break;
    case Element::Teisi2: b.teisi2 = press; break;
    case Element::Command1: b.command1 = push; break;
    case Element::Command2: b.command2 = push; break;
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
    m_engine = std::make_unique<round::RoundEngine>(m_board,
                                                    round::RoundContext{levelRow(m_design.level).play, counters, random,
                                                                        [this] {
                                                                            if (m_hooks.unlockNextLevel)
                                                                                m_hooks.unlockNextLevel();
                                                                        },
                                                                        m_design.heightTwips, m_announcer.get()});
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

    for (const ElementDesign& e : d.elements) {
        QWidget* made = std::visit([w](const auto& look) { return make(w, look); }, e.look);
        m_widgets.emplace_back(e.ref, made);
        bind(m_board, e.ref, made);
    }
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

QWidget* GameScreen::widget(ElementRef ref) const
{
    for (const auto& [made, w] : m_widgets)
        if (made == ref) return w;
    return nullptr;
}

void GameScreen::applyStacking()
{
    // Raise from the bottom of the list up, then the buttons above every label and picture.
    for (auto it = m_design.stacking.rbegin(); it != m_design.stacking.rend(); ++it)
        if (QWidget* w = widget(*it)) w->raise();
    for (const ElementDesign& e : m_design.elements)
        if (std::holds_alternative<ButtonDesign>(e.look)) widget(e.ref)->raise();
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
