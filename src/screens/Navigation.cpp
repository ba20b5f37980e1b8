#include "screens/Navigation.h"

#include "round/EndingRoll.h"
#include "screens/Levels.h"
#include "screens/WarmUp.h"
#include "shell/Shell.h"
#include "sound/Sound.h"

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
        m_title->completeIcon();
        // Once the title is up, get the game screens' fonts and pictures ready, so a level opens at once.
        warmUpGameScreens();
    });
}

void Navigation::openLevel(Level level)
{
    if (m_game) return;
    discardClosed();
    m_game = std::make_unique<GameScreen>(
        gameDesign(level), m_timers, m_random, m_counters[static_cast<size_t>(levelIndex(level))],
        GameScreenHooks{[this] { onGameClosed(); }, [this, level] { unlockAfter(level); },
                        [](QWidget* owner) { shell::openHomepage(owner); }});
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
    // The screen is discarded once its own close handling has returned.
    QMetaObject::invokeMethod(&m_context, [this] { discardClosed(); }, Qt::QueuedConnection);
}

void Navigation::unlockAfter(Level level)
{
    if (const std::optional<Level> next = levelRow(level).unlocks) m_title->command(*next).setEnabled(true);
}

}  // namespace game::screens
