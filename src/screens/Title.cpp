/*
 * Builds the title window and runs its blinking, its readme link and its level buttons. The
 * constructor creates all the widgets; create() then starts the opening music, and showFirst()
 * shows the window and starts the blink timer. Clicks on level buttons and the closing of the
 * window leave through the hooks, so the title knows nothing of the game screens. Navigation
 * enables further buttons after a win, and those enabled flags are the unlock state.
 */
#include "screens/Title.h"

#include "game/Texts.h"
#include "screens/Levels.h"
#include "screens/Pictures.h"
#include "shell/Shell.h"
#include "sound/Sound.h"

#include <QGuiApplication>

namespace game::screens {

using platform::FontSpec;
using platform::kGothic;
using platform::kPop;
using Sizing = platform::Label::Sizing;

Title::Title(platform::TimerService& timers, TitleHooks hooks)
    : m_hooks(std::move(hooks)),
      m_timer1(std::make_unique<platform::Timer>(timers, "Timer1", kTitleBlinkMs, [this] { blink(); }))
{
    build();
}

Title::~Title() = default;

// Called twice: build() gives the quick first sizes, completeIcon() the full set after the first
// paint.
void Title::setIcon(IconSizes sizes)
{
    // Every window of the program, the game screens too, shows the crab in the size the desktop asks for.
    QGuiApplication::setWindowIcon(windowIcon(sizes));
    // A window's own icon takes precedence over the application's, so the title's has to be
    // replaced here as well.
    m_window->setWindowIcon(windowIcon(sizes));
}

void Title::completeIcon() { setIcon(IconSizes::All); }

void Title::build()
{
    m_window = std::make_unique<platform::Window>();
    platform::Window* w = m_window.get();
    w->setWindowTitle(texts::kTitleCaption);
    w->setClientSizeTwips(10035, 4875);
    w->setBackground(0xFFFFC0);
    setIcon(IconSizes::First);
    // The music is closed before the hook runs, since the hook may end the program.
    w->setOnClose([this] {
        sound::soundClose(sound::kOpeningMusic);
        if (m_hooks.closed) m_hooks.closed();
    });

    const QCursor crab = crabCursor();
    struct LabelRow {
        // The label's fixed number, not its row in the table: the third row has index 5, so slots
        // 2 to 4 of m_label1 stay null.
        int index;
        platform::TwipsRect box;
        QString text;
        FontSpec font;
        std::uint32_t colour;
        Sizing sizing;
        bool wrap;
    };
    // Boxes are left, top, width and height in twips. The title's centre is 2497 + 5040 / 2 =
    // 5017, the middle of the 10035 wide window.
    const LabelRow labels[] = {
        {kTitleName,
         {2497, 300, 5040, 720},
         texts::kTitleName,
         FontSpec{kPop, 36},
         kTitleGreen,
         Sizing::ToTextKeepCentre,
         false},
        {kTitleRules,
         {555, 1530, 8940, 885},
         texts::kTitleRules,
         FontSpec{kGothic, 21.75},
         0x004000,
         Sizing::Box,
         true},
        {kReadmeLink,
         {7710, 960, 1890, 285},
         texts::kReadmeLink,
         FontSpec{kGothic, 14.25, true, false, true},
         0x008000,
         Sizing::ToTextKeepCentre,
         false},
    };
    for (const LabelRow& row : labels) {
        // The window is the parent and owns the label; m_label1 only points to it.
        auto* label = new platform::Label(w);
        label->setDesignFont(row.font);
        label->setColour(row.colour);
        label->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(row.wrap);
        label->setSizing(row.sizing);
        label->setGeometryTwips(row.box);
        label->setText(row.text);
        const int index = row.index;
        // Every label gets the handler, and onLabel1Click() sorts out which one reacts. The index
        // is captured by value because the table is gone once build() returns.
        label->setOnClick([this, index] { onLabel1Click(index); });
        m_label1[static_cast<size_t>(index)] = label;
    }
    m_label1[kReadmeLink]->setCursor(crab);
    m_label1[kReadmeLink]->setLink(true);

    for (const LevelRow& row : levels()) {
        const TitleButtonDesign& design = row.titleButton;
        auto* button = new platform::PushButton(w);
        button->setText(design.text);
        button->setDesignFont(FontSpec{kGothic, 27.75, true});
        button->setFaceColour(design.face);
        button->setGeometryTwips(design.box);
        button->setCursor(crab);
        // Only Normal starts enabled. Later changes come through command(), so building the
        // buttons again would lose the unlocks.
        button->setEnabled(design.openAtStart);
        const Level level = row.level;
        button->setOnClick([this, level] {
            if (m_hooks.openLevel) m_hooks.openLevel(level);
        });
        m_command[static_cast<size_t>(levelIndex(row.level))] = button;
    }
    // Tab moves through the buttons by level index; all of them must exist before they can be
    // chained.
    QWidget::setTabOrder(m_command[0], m_command[1]);
    QWidget::setTabOrder(m_command[1], m_command[2]);

    // The hands in the corners, at the size the build draws them for the first paint.
    constexpr int side = platform::twips(TAMAROKU_TITLE_HAND_PIXELS);
    const std::array<std::pair<platform::TwipsRect, platform::PictureRef>, 3> decorations{{
        {{570, 90, side, side}, pictures().rockUp},
        {{8760, 90, side, side}, pictures().scissorsUp},
        {{4725, 4170, side, side}, pictures().paperUp},
    }};
    for (size_t i = 0; i < decorations.size(); ++i) {
        auto* box = new platform::PictureBox(w);
        box->setGeometryTwips(decorations[i].first);
        box->setPicture(decorations[i].second);
        m_youso[i] = box;
    }
    // Widgets created later lie above earlier ones, so the buttons are lifted back over the hands.
    for (platform::PushButton* button : m_command) button->raise();
}

void Title::create() { sound::soundPlay(sound::kOpeningMusic); }

// The first button takes the focus, which works because its level is open at the start; a disabled
// button cannot be focused.
void Title::showFirst()
{
    m_window->showCentred();
    m_window->activateWindow();
    m_command[0]->setFocus(Qt::ActiveWindowFocusReason);
    m_timer1->setEnabled(true);
}

// Gives null for 2 to 4 as well as for numbers outside the array, so callers must check the
// result.
platform::Label* Title::label1(int index) const
{
    return index >= 0 && index < static_cast<int>(m_label1.size()) ? m_label1[static_cast<size_t>(index)] : nullptr;
}

platform::PushButton& Title::command(Level level) const { return *m_command[static_cast<size_t>(levelIndex(level))]; }

// The label's colour is the only blink state. It changes every 300 ms, so a full cycle takes 600
// ms, and any colour other than kTitleGreen turns back to kTitleGreen.
void Title::blink()
{
    platform::Label& title = *m_label1[kTitleName];
    title.setColour(title.colour() == kTitleGreen ? kTitleLightGreen : kTitleGreen);
}

void Title::onLabel1Click(int index)
{
    if (index != kReadmeLink) return;
    // The path passes through the hidden text box on its way to the shell.
    m_text1.setText(shell::fMyPath() + shell::kReadmeName);
    shell::ShellEx(m_text1.text());
}

}  // namespace game::screens
