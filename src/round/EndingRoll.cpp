#include "round/EndingRoll.h"

namespace game::round {

EndingRoll::EndingRoll(const EndingElements& elements, int clientTopTwips, int clientHeightTwips)
    : m_elements(elements),
      m_clientTop(clientTopTwips),
      m_clientHeight(clientHeightTwips)
{
    m_elements.endingT->setOnTick([this] { tick(); });
}

void EndingRoll::tick()
{
    const int lines = static_cast<int>(m_elements.endme.size());
    platform::Label& line = *m_elements.endme[static_cast<size_t>(m_endingCount % lines)];
    const int top = line.topTwips();
    // A line whose top is exactly its height above the area has wholly left it.
    if (top > m_clientTop - line.heightTwips()) {
        line.setTopTwips(top - kEndingStepTwips);
    } else {
        line.setTopTwips(m_clientHeight);
        m_endingCount = nextInCycle(m_endingCount, lines);
    }
}

}  // namespace game::round
