#pragma once
// One game screen, built afresh from its level's design at every opening, with the round engine on it.

#include "platform/Announcer.h"
#include "round/Board.h"
#include "round/RoundEngine.h"
#include "screens/Design.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
class RandomSource;
class TimerService;
}  // namespace platform

namespace game::screens {

struct GameScreenHooks {
    std::function<void()> closed;  // after the screen's own close steps
    std::function<void()> unlockNextLevel;
    std::function<void(QWidget* owner)> openHomepage;
};

class GameScreen {
public:
    GameScreen(const GameDesign& design, platform::TimerService& timers, platform::RandomSource& random,
               round::RouletteCounters& counters, GameScreenHooks hooks);
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;
    ~GameScreen();

    // The screen's load: starts its level music and loop.
    void load();
    void show();
    // Switches every timer of the screen off, so nothing of it runs after its close.
    void stopAllTimers();

    const GameDesign& design() const { return m_design; }
    Level level() const { return m_design.level; }
    round::Board& board() { return m_board; }
    platform::Window& window() { return *m_window; }
    QWidget* widget(ElementRef ref) const;
    const std::vector<platform::Timer*>& timers() const { return m_timerList; }
    round::EndingRoll* endingRoll() { return m_engine->matchEnd().roll(); }

private:
    void build();
    void buildTimers(platform::TimerService& timers);
    void applyStacking();
    void applyTabOrder();
    void describeSides();
    void unload();

    const GameDesign& m_design;
    GameScreenHooks m_hooks;
    std::unique_ptr<platform::Window> m_window;
    std::vector<std::unique_ptr<platform::Timer>> m_timerStore;
    std::vector<platform::Timer*> m_timerList;
    std::vector<std::pair<ElementRef, QWidget*>> m_widgets;  // in the order they were made
    platform::TextField m_text1;
    platform::TextField m_text2;
    round::Board m_board;
    std::unique_ptr<platform::Announcer> m_announcer;
    std::unique_ptr<round::RoundEngine> m_engine;
};

}  // namespace game::screens
