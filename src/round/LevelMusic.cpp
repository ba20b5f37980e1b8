/*
 * Plays one piece of music in a loop: each timer tick closes it and plays it again, until stop()
 * switches the timer off.
 */
#include "round/LevelMusic.h"

#include "platform/Timer.h"
#include "sound/Sound.h"

namespace game::round {

LevelMusic::LevelMusic(std::string_view music, platform::Timer& loop) : m_music(music), m_loop(loop)
{
    m_loop.setOnTick([this] { restart(); });
}

void LevelMusic::start()
{
    sound::soundPlay(m_music);
    m_loop.setEnabled(true);
}

void LevelMusic::stop()
{
    sound::soundClose(m_music);
    m_loop.setEnabled(false);
}

void LevelMusic::restart()
{
    sound::soundClose(m_music);
    sound::soundPlay(m_music);
}

}  // namespace game::round
