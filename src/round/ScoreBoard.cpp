#include "round/ScoreBoard.h"

#include "platform/Accessible.h"

namespace game::round {

ScoreBoard::ScoreBoard(const ScoreElements& elements, MatchEnd& matchEnd) : m_elements(elements), m_matchEnd(matchEnd)
{
    for (platform::Label* label : m_elements.ten)
        if (label) label->setOnChanged([this] { tenCheck(); });
}

int ScoreBoard::cpuScore() const { return m_elements.cpuScore->text().toInt(); }
int ScoreBoard::playerScore() const { return m_elements.playerScore->text().toInt(); }

void ScoreBoard::tenCheck()
{
    // A finished match is final: the check that a win's own result text runs again finds nothing to do,
    // so no sound command is sent twice and nothing restarts.
    if (m_matchEnd.over()) return;
    const ScoreEvent cpu = scoreEvent(cpuScore());
    if (cpu == ScoreEvent::Reach) {
        platform::renewForReaders(*m_elements.cpuReach);
        m_elements.cpuReach->show();
    } else if (cpu == ScoreEvent::Win) {
        m_matchEnd.cpuWin();
    }
    const ScoreEvent player = scoreEvent(playerScore());
    if (player == ScoreEvent::Reach) {
        platform::renewForReaders(*m_elements.playerReach);
        m_elements.playerReach->show();
    } else if (player == ScoreEvent::Win) {
        m_matchEnd.playerWin();
    }
}

}  // namespace game::round
