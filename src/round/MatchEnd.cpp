/*
 * Closes a match once one side has won, through cpuWin or playerWin. Both mark the match over,
 * write the result, stop the level music and play a closing sound. A timer then blinks result and
 * score together, unless the win leads into the credits, where startEnding clears the screen and
 * sets the roll going.
 */
#include "round/MatchEnd.h"

#include "game/Texts.h"
#include "sound/Sound.h"

namespace game::round {
namespace {

void blink(platform::Label& result, platform::Label& score)
{
    // Both labels take the state worked out from the result label alone.
    const bool shown = result.isHidden();
    result.setVisible(shown);
    score.setVisible(shown);
}

}  // namespace

MatchEnd::MatchEnd(const MatchEndElements& elements, const LevelPlay& play, LevelMusic& music,
                   std::function<void()> unlockNextLevel, int rollHeightTwips)
    : m_elements(elements),
      m_play(play),
      m_music(music),
      m_unlockNextLevel(std::move(unlockNextLevel))
{
    m_elements.syouri->setOnTick([this] { onSyouriTick(); });
    m_elements.syouri2->setOnTick([this] { onSyouri2Tick(); });
    // The roll exists only on a board with endingT, so roll() is null elsewhere. With the top at
    // 0, a line has left once its top reaches minus its height.
    if (m_elements.ending.endingT) m_roll = std::make_unique<EndingRoll>(m_elements.ending, 0, rollHeightTwips);
}

void MatchEnd::stopMusic()
{
    m_music.stop();
    m_elements.katiT->setEnabled(false);
}

void MatchEnd::cpuWin()
{
    m_over = true;
    m_elements.cpuReach->setText(texts::kCpuWins);
    stopMusic();
    sound::soundPlay(sound::kDefeat);
    m_elements.syouri->setEnabled(true);
}

void MatchEnd::playerWin()
{
    m_over = true;
    m_elements.playerReach->setText(texts::kPlayerWins);
    stopMusic();
    sound::soundPlay(m_play.victoryMusic);
    // The credits path returns before the blink and the unlock, so m_unlockNextLevel runs only for
    // wins without credits.
    if (m_play.endsInCredits) {
        startEnding();
        return;
    }
    m_elements.syouri2->setEnabled(true);
    if (m_unlockNextLevel) m_unlockNextLevel();
}

void MatchEnd::close()
{
    if (m_play.endsInCredits) sound::soundClose(m_play.victoryMusic);
}

// Only the entries of ten may be null here; a level that ends in credits needs all the other
// elements.
void MatchEnd::startEnding()
{
    for (platform::Label* label : m_elements.ten)
        if (label) label->hide();
    m_elements.deme->hide();
    m_elements.deme2->hide();
    m_elements.ending.endingT->setEnabled(true);
    m_elements.watasi->show();
    m_elements.window->setBackground(0x000000);
}

void MatchEnd::onSyouriTick() { blink(*m_elements.cpuReach, *m_elements.cpuScore); }
void MatchEnd::onSyouri2Tick() { blink(*m_elements.playerReach, *m_elements.playerScore); }

}  // namespace game::round
