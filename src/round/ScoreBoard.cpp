#include "round/ScoreBoard.h"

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

ScoreBoard::ScoreBoard(Board& board, Level level, std::function<void()> unlockNextLevel)
    : m_board(board), m_level(level), m_unlockNextLevel(std::move(unlockNextLevel))
{
    for (platform::Label* label : m_board.ten)
        if (label) label->setOnChanged([this] { tenCheck(); });
    m_board.syouri->setOnTick([this] { onSyouriTick(); });
    m_board.syouri2->setOnTick([this] { onSyouri2Tick(); });
}

int ScoreBoard::cpuScore() const { return m_board.ten[0]->text().toInt(); }
int ScoreBoard::playerScore() const { return m_board.ten[2]->text().toInt(); }

void ScoreBoard::tenCheck()
{
    // A finished match is final: the check that a win's own result text runs again finds nothing to do,
    // so no sound command is sent twice and nothing restarts.
    if (m_matchOver) return;
    const ScoreEvent cpu = scoreEvent(cpuScore());
    if (cpu == ScoreEvent::Reach) m_board.ten[7]->show();
    else if (cpu == ScoreEvent::Win) cpuWin();
    const ScoreEvent player = scoreEvent(playerScore());
    if (player == ScoreEvent::Reach) m_board.ten[8]->show();
    else if (player == ScoreEvent::Win) playerWin();
}

void ScoreBoard::stopLevelMusic()
{
    sound::soundClose(sound::levelSound(m_level).levelMusic);
    m_board.roopT->setEnabled(false);
    m_board.katiT->setEnabled(false);
}

void ScoreBoard::cpuWin()
{
    m_matchOver = true;
    m_board.ten[7]->setText(kCpuWins);
    stopLevelMusic();
    sound::soundPlay(sound::kDefeat);
    m_board.syouri->setEnabled(true);
}

void ScoreBoard::playerWin()
{
    m_matchOver = true;
    m_board.ten[8]->setText(kPlayerWins);
    stopLevelMusic();
    sound::soundPlay(sound::levelSound(m_level).victoryMusic);
    if (m_level == Level::Strongest) {
        startEnding();
        return;
    }
    m_board.syouri2->setEnabled(true);
    if (m_unlockNextLevel) m_unlockNextLevel();
}

void ScoreBoard::startEnding()
{
    for (platform::Label* label : m_board.ten)
        if (label) label->hide();
    m_board.deme->hide();
    m_board.deme2->hide();
    m_board.endingT->setEnabled(true);
    m_board.watasi->show();
    m_board.window->setBackground(0x000000);
}

void ScoreBoard::onSyouriTick() { blink(*m_board.ten[7], *m_board.ten[0]); }
void ScoreBoard::onSyouri2Tick() { blink(*m_board.ten[8], *m_board.ten[2]); }

}  // namespace game::round
