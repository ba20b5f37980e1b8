#pragma once
// The whole game on the virtual clock, for the links' tests: navigation with its title, a scripted random
// source and an interpreter that records the sound commands instead of playing them.

#include "media/Interpreter.h"
#include "platform/Random.h"
#include "platform/VirtualClock.h"
#include "screens/Navigation.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

class GameWorld {
public:
    GameWorld()
    {
        m_previous = media::installInterpreter(&m_recorder);
        nav = std::make_unique<game::Navigation>(clock, random);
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

    game::Title& title() { return nav->title(); }
    game::GameScreen* screen() { return nav->gameScreen(); }
    game::Board& board() { return nav->gameScreen()->board(); }
    const std::vector<std::string>& commands() const { return m_recorder.commands; }

    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    // Opens a level from the title, as its button would, unlocked or not.
    game::GameScreen& open(game::Level level)
    {
        title().command(level).setEnabled(true);
        click(&title().command(level));
        return *nav->gameScreen();
    }

    void closeScreen()
    {
        screen()->window().close();
        QCoreApplication::processEvents();
    }

    platform::VirtualClock clock;
    platform::ScriptedRandom random;
    std::unique_ptr<game::Navigation> nav;

private:
    struct Recorder final : media::Interpreter {
        int send(std::string_view command) override
        {
            commands.emplace_back(command);
            return 0;
        }
        std::vector<std::string> commands;
    };

    Recorder m_recorder;
    media::Interpreter* m_previous = nullptr;
};
