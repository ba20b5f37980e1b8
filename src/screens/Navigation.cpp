#include "screens/Navigation.h"

#include "round/EndingRoll.h"
#include "screens/Levels.h"
#include "screens/WarmUp.h"
#include "shell/Shell.h"
#include "sound/Sound.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <optional>

namespace game::screens {

Navigation::Navigation(platform::TimerService& timers, platform::RandomSource& random, round::LevelCounters& counters)
    : m_timers(timers),
      m_random(random),
      m_counters(counters)
{
    m_title = std::make_unique<Title>(m_timers, TitleHooks{[this](Level level) { openLevel(level); },
                                                           [this] {
                                                               if (m_onExit) m_onExit();
                                                           }});
}

Navigation::~Navigation() = default;

void Navigation::start()
{
    m_title->create();
    m_title->showFirst();
    m_title->window().setOnFirstPaint([this] {
        if (m_onTitleShown) m_onTitleShown();
        m_titlePainted = true;
        // Once the title is up, the game screens' fonts and pictures, so that a level opens at once, then the
        // icon's large sizes; a piece at a time, so that the player's first click need not wait for them.
        m_warmUp = std::make_unique<WarmUp>(qApp ? qApp->devicePixelRatio() : 1.0);
        queueWarmUp();
    });
}

bool Navigation::piecesNext() const { return m_warmUp && !m_game; }

bool Navigation::iconNext() const
{
    return m_titlePainted && !m_iconComplete && !piecesNext() && (!m_game || m_gamePainted);
}

void Navigation::queueWarmUp()
{
    // An open screen has drawn what it needs and its rounds have the event loop: the pieces wait for the
    // title, the icon only for the screen's first paint.
    if (!(piecesNext() || iconNext()) || m_warmUpQueued) return;
    m_warmUpQueued = true;
    QMetaObject::invokeMethod(&m_context, [this] { continueWarmUp(); }, Qt::QueuedConnection);
}

void Navigation::continueWarmUp()
{
    m_warmUpQueued = false;
    // One piece per pass of the event loop, so that a click, a key or a close waiting meanwhile comes first.
    if (piecesNext()) {
        if (!m_warmUp->step()) m_warmUp.reset();
    } else if (iconNext()) {
        m_iconComplete = true;
        m_title->completeIcon();
    }
    queueWarmUp();
}

void Navigation::openLevel(Level level)
{
    if (m_game) return;
    discardClosed();
    m_game = std::make_unique<GameScreen>(
        gameDesign(level), m_timers, m_random, m_counters[static_cast<size_t>(levelIndex(level))],
        GameScreenHooks{[this] { onGameClosed(); }, [this, level] { unlockAfter(level); },
                        [](QWidget* owner) { shell::openHomepage(owner); }});
    m_gamePainted = false;
    m_game->window().setOnFirstPaint([this] {
        m_gamePainted = true;
        queueWarmUp();
    });
    m_game->load();
    m_title->window().hide();
    if (round::EndingRoll* roll = m_game->endingRoll()) roll->setEndingCount(0);
    m_game->show();
    sound::soundClose(sound::kOpeningMusic);
}

void Navigation::onGameClosed()
{
    // Show the title inside the close, so there is never a moment without a window.
    m_title->window().show();
    m_closing = std::move(m_game);
    queueWarmUp();
    // The screen is discarded once its own close handling has returned.
    QMetaObject::invokeMethod(&m_context, [this] { discardClosed(); }, Qt::QueuedConnection);
}

void Navigation::unlockAfter(Level level)
{
    if (const std::optional<Level> next = levelRow(level).unlocks) m_title->command(*next).setEnabled(true);
}

}  // namespace game::screens
