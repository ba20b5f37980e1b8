#include "screens/GameScreen.h"

#include "platform/TimerService.h"
#include "screens/Pictures.h"
#include "sound/Sound.h"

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
    m_engine = std::make_unique<round::RoundEngine>(m_board, round::RoundContext{m_design.level, counters, random,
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

    auto picture = [w](const PictureDesign& pd) {
        auto* box = new platform::PictureBox(w);
        applyPicture(*box, pd);
        return box;
    };
    auto label = [w](const LabelDesign& ld) {
        auto* l = new platform::Label(w);
        applyLabel(*l, ld);
        return l;
    };

    m_board.deme = picture(d.deme);
    m_board.deme2 = picture(d.deme2);
    for (size_t i = 0; i < d.youso.size(); ++i) m_board.youso[i] = picture(d.youso[i]);
    m_board.katip = picture(d.katip);
    if (d.watasi) m_board.watasi = picture(*d.watasi);
    m_board.gourei0 = label(d.gourei0);
    for (size_t i = 0; i < d.ten.size(); ++i)
        if (d.ten[i]) m_board.ten[i] = label(*d.ten[i]);
    for (size_t i = 0; i < d.endme.size(); ++i) m_board.endme[i] = label(d.endme[i]);

    m_board.go = new platform::PushButton(w);
    m_board.go->setText(d.go.text);
    applyButton(*m_board.go, d.go);
    m_board.teisi = new platform::PressButton(w);
    m_board.teisi->setCaption(d.teisi.text);
    applyButton(*m_board.teisi, d.teisi);
    m_board.teisi2 = new platform::PressButton(w);
    m_board.teisi2->setCaption(d.teisi2.text);
    applyButton(*m_board.teisi2, d.teisi2);
    m_board.command1 = new platform::PushButton(w);
    m_board.command1->setText(d.command1.text);
    m_board.command1->setFaceColour(d.command1.face);
    applyButton(*m_board.command1, d.command1);
    m_board.command2 = new platform::PushButton(w);
    m_board.command2->setText(d.command2.text);
    applyButton(*m_board.command2, d.command2);

    m_board.text1 = &m_text1;
    m_board.text2 = &m_text2;

    m_board.command2->setOnClick([w] { w->close(); });
    m_board.command1->setOnClick([this] {
        if (m_hooks.openHomepage) m_hooks.openHomepage(m_window.get());
    });

    applyStacking();
    applyTabOrder();
}

void GameScreen::buildTimers(platform::TimerService& timers)
{
    const round::LevelRules rules = round::levelRules(m_design.level);
    const sound::LevelSound& music = sound::levelSound(m_design.level);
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
    m_board.roopT = make("roopT", music.loopIntervalMs);
    if (m_design.level == Level::Strongest) m_board.endingT = make("endingT", round::kEndingMs);
}

QWidget* GameScreen::widget(ElementRef ref) const
{
    const auto i = static_cast<size_t>(ref.index);
    switch (ref.element) {
    case Element::Deme: return m_board.deme;
    case Element::Deme2: return m_board.deme2;
    case Element::Youso: return i < m_board.youso.size() ? m_board.youso[i] : nullptr;
    case Element::Gourei: return ref.index == 0 ? m_board.gourei0 : nullptr;
    case Element::Ten: return i < m_board.ten.size() ? m_board.ten[i] : nullptr;
    case Element::Go: return m_board.go;
    case Element::Teisi: return m_board.teisi;
    case Element::Teisi2: return m_board.teisi2;
    case Element::Command1: return m_board.command1;
    case Element::Command2: return m_board.command2;
    case Element::Katip: return m_board.katip;
    case Element::Watasi: return m_board.watasi;
    case Element::Endme: return i < m_board.endme.size() ? m_board.endme[i] : nullptr;
    }
    return nullptr;
}

void GameScreen::applyStacking()
{
    // Raise from the bottom of the list up, then the buttons above every label and picture.
    for (auto it = m_design.stacking.rbegin(); it != m_design.stacking.rend(); ++it)
        if (QWidget* w = widget(*it)) w->raise();
    for (QWidget* button : {static_cast<QWidget*>(m_board.go), static_cast<QWidget*>(m_board.teisi),
                            static_cast<QWidget*>(m_board.teisi2), static_cast<QWidget*>(m_board.command1),
                            static_cast<QWidget*>(m_board.command2)})
        button->raise();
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
    if (m_design.level == Level::Strongest) sound::soundClose(sound::kEndingMusic);
    m_board.katiT->setEnabled(false);
    stopAllTimers();
    if (m_hooks.closed) m_hooks.closed();
}

void GameScreen::stopAllTimers()
{
    for (platform::Timer* timer : m_timerList) timer->setEnabled(false);
}

}  // namespace game::screens
