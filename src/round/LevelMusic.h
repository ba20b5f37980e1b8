#pragma once
// A level's music and its loop timer (roopT), started with the screen and stopped at the match end or
// the close: the one place that plays, restarts and closes it.

#include <string_view>

namespace platform {
class Timer;
}

namespace game::round {

class LevelMusic {
public:
    // Wires itself to the loop timer's tick, which restarts `music` after its running time.
    LevelMusic(std::string_view music, platform::Timer& loop);
    LevelMusic(const LevelMusic&) = delete;
    LevelMusic& operator=(const LevelMusic&) = delete;

    // Plays the music and switches the loop on.
    void start();
    // Closes the music and switches the loop off.
    void stop();

private:
    void restart();

    std::string_view m_music;
    platform::Timer& m_loop;
};

}  // namespace game::round
