#include "round/LevelMusic.h"

#include "platform/Timer.h"
#include "sound/Sound.h"

namespace game::round {

LevelMusic::LevelMusic(Level level, platform::Timer& loop) : m_level(level), m_loop(loop)
{
    m_loop.setOnTick([this] { restart(); });
}

void LevelMusic::start()
{
    const sound::LevelSound& music = sound::levelSound(m_level);
    sound::soundPlay(music.levelMusic);
    if (music.loopsOnLoad) m_loop.setEnabled(true);
}

void LevelMusic::stop()
{
    sound::soundClose(sound::levelSound(m_level).levelMusic);
    m_loop.setEnabled(false);
}

void LevelMusic::restart()
{
    const std::string_view music = sound::levelSound(m_level).levelMusic;
    sound::soundClose(music);
    sound::soundPlay(music);
}

}  // namespace game::round
