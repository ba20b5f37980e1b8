#include "round/ScoreBoard.h"

#include "platform/Accessible.h"

namespace game::round {

ScoreBoard::ScoreBoard(Board& board, MatchEnd& matchEnd) : m_board(board), m_matchEnd(matchEnd)
{
    for (platform::Label* label : m_board.ten)
        if (label) label->setOnChanged([this] { tenCheck(); });
}

int ScoreBoard::cpuScore() const { return m_board.ten[kCpuScore]->text().toInt(); }
int ScoreBoard::playerScore() const { return m_board.ten[kPlayerScore]->text().toInt(); }

void ScoreBoard::tenCheck()
{
    // A finished match is final: the check that a win's own result text runs again finds nothing to do,
    // so no sound command is sent twice and nothing restarts.
    if (m_matchEnd.over()) return;
    const ScoreEvent cpu = scoreEvent(cpuScore());
    if (cpu == ScoreEvent::Reach) {
        platform::renewForReaders(*m_board.ten[kCpuReach]);
        m_board.ten[kCpuReach]->show();
    } else if (cpu == ScoreEvent::Win) {
        m_matchEnd.cpuWin();
    }
    const ScoreEvent player = scoreEvent(playerScore());
    if (player == ScoreEvent::Reach) {
        platform::renewForReaders(*m_board.ten[kPlayerReach]);
        m_board.ten[kPlayerReach]->show();
    } else if (player == ScoreEvent::Win) {
        m_matchEnd.playerWin();
    }
}

}  // namespace game::round
