/*
 * Carries out the end of a match: it writes the winner's text, stops the level music, plays the
 * closing sound and starts what follows. That is a blinking result and score, or the ending scene
 * on a level that ends in credits.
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

MatchEnd::MatchEnd(Board& board, const LevelPlay& play, LevelMusic& music, std::function<void()> unlockNextLevel,
                   int rollHeightTwips)
    : m_board(board),
      m_play(play),
      m_music(music),
      m_unlockNextLevel(std::move(unlockNextLevel))
{
    m_board.syouri->setOnTick([this] { onSyouriTick(); });
    m_board.syouri2->setOnTick([this] { onSyouri2Tick(); });
    // The roll puts its own tick handler on endingT; a screen without that timer gets no roll.
    if (m_board.endingT) m_roll = std::make_unique<EndingRoll>(m_board, 0, rollHeightTwips);
}

void MatchEnd::stopMusic()
{
    m_music.stop();
    // Drops the cheer timer's pending tick.
    m_board.katiT->setEnabled(false);
}

void MatchEnd::cpuWin()
{
    m_over = true;
    m_board.ten[kCpuReach]->setText(texts::kCpuWins);
    stopMusic();
    sound::soundPlay(sound::kDefeat);
    m_board.syouri->setEnabled(true);
}

void MatchEnd::playerWin()
{
    m_over = true;
    m_board.ten[kPlayerReach]->setText(texts::kPlayerWins);
    stopMusic();
    sound::soundPlay(m_play.victoryMusic);
    // The credits path returns before the blink and the unlock, and startEnding hides the label
    // written above.
    if (m_play.endsInCredits) {
        startEnding();
        return;
    }
    m_board.syouri2->setEnabled(true);
    if (m_unlockNextLevel) m_unlockNextLevel();
}

void MatchEnd::close()
{
    if (m_play.endsInCredits) sound::soundClose(m_play.victoryMusic);
}

// Needs a board with endingT and watasi set, since only the entries of ten are checked for null.
void MatchEnd::startEnding()
{
    for (platform::Label* label : m_board.ten)
        if (label) label->hide();
    m_board.deme->hide();
    m_board.deme2->hide();
    m_board.endingT->setEnabled(true);
    m_board.watasi->show();
    m_board.window->setBackground(0x000000);
}

void MatchEnd::onSyouriTick() { blink(*m_board.ten[kCpuReach], *m_board.ten[kCpuScore]); }
void MatchEnd::onSyouri2Tick() { blink(*m_board.ten[kPlayerReach], *m_board.ten[kPlayerScore]); }

}  // namespace game::round
