#pragma once
// The whole game on the virtual clock: navigation with its title, a scripted random source and an
// interpreter that records every command text instead of playing it.

#include "media/Interpreter.h"
#include "screens/Navigation.h"
#include "testing/ScriptedRandom.h"
#include "testing/VirtualClock.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class RecordingInterpreter final : public media::Interpreter {
public:
    int send(std::string_view command) override
    {
        m_commands.emplace_back(command);
        return 0;
    }
    std::vector<std::string>& commands() { return m_commands; }

private:
    std::vector<std::string> m_commands;
};

class GameWorld {
public:
    GameWorld()
    {
        m_previous = media::installInterpreter(&recorder);
        nav = std::make_unique<game::screens::Navigation>(clock, random, levelCounters);
        nav->setOnExit([this] { ++exits; });
        nav->start();
    }
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;
    ~GameWorld()
    {
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        media::installInterpreter(m_previous);
    }

    game::screens::Title& title() { return nav->title(); }
    game::screens::GameScreen* screen() { return nav->gameScreen(); }
    game::round::Board& board() { return nav->gameScreen()->board(); }
    const game::round::RouletteCounters& rouletteCounters(game::Level level) const
    {
        return levelCounters[static_cast<size_t>(game::levelIndex(level))];
    }

    std::vector<std::string>& commands() { return recorder.commands(); }
    std::vector<std::string> takeCommands()
    {
        std::vector<std::string> taken;
        taken.swap(recorder.commands());
        return taken;
    }

    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    static void press(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(widget, button);
        QTest::mouseRelease(widget, button);
    }

    // Opens a level from the title, as its button would, unlocking it first if need be.
    game::screens::GameScreen& open(game::Level level)
    {
        title().command(level).setEnabled(true);
        click(&title().command(level));
        return *nav->gameScreen();
    }

    // Closes the open game screen by its close box and lets the event loop discard it.
    void closeScreen()
    {
        screen()->window().close();
        QCoreApplication::processEvents();
    }

    platform::VirtualClock clock;
    platform::ScriptedRandom random;
    RecordingInterpreter recorder;
    game::round::LevelCounters levelCounters{};
    std::unique_ptr<game::screens::Navigation> nav;
    int exits = 0;

private:
    media::Interpreter* m_previous = nullptr;
};
