#pragma once
// The moves between the title and the game screens: at most one game screen exists, and the title is
// shown exactly when none does.

#include "round/Board.h"
#include "screens/GameScreen.h"
#include "screens/Title.h"
#include "screens/WarmUp.h"

#include <QObject>

#include <functional>
#include <memory>

namespace platform {
class RandomSource;
class TimerService;
}  // namespace platform

namespace game::screens {

class Navigation {
public:
    // `counters`: the roulette counters of every level, for as long as the run lasts.
    Navigation(platform::TimerService& timers, platform::RandomSource& random, round::LevelCounters& counters);
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;
    ~Navigation();

    // Runs the title's creation step and shows it; the title's close ends the run through `onExit`.
    void start();
    void setOnExit(std::function<void()> onExit) { m_onExit = std::move(onExit); }
    // Runs once, when the title has been painted for the first time.
    void setOnTitleShown(std::function<void()> onTitleShown) { m_onTitleShown = std::move(onTitleShown); }

    Title& title() { return *m_title; }
    GameScreen* gameScreen() { return m_game.get(); }
    // Drops a closed screen now rather than on the next pass of the event loop.
    void discardClosed() { m_closing.reset(); }
    // The game screens' warm-up after the title's first paint, while it has pieces left; null before and after.
    const WarmUp* warmUp() const { return m_warmUp.get(); }

private:
    void openLevel(Level level);
    void onGameClosed();
    void unlockAfter(Level level);
    bool piecesNext() const;
    bool iconNext() const;
    void queueWarmUp();
    void continueWarmUp();

    platform::TimerService& m_timers;
    platform::RandomSource& m_random;
    round::LevelCounters& m_counters;
    std::unique_ptr<Title> m_title;
    std::unique_ptr<GameScreen> m_game;
    std::unique_ptr<GameScreen> m_closing;
    std::unique_ptr<WarmUp> m_warmUp;
    bool m_titlePainted = false;
    bool m_iconComplete = false;
    bool m_gamePainted = false;
    bool m_warmUpQueued = false;
    QObject m_context;
    std::function<void()> m_onExit;
    std::function<void()> m_onTitleShown;
};

}  // namespace game::screens
