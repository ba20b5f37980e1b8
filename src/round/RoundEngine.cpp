#include "round/RoundEngine.h"

namespace game {

RoundEngine::RoundEngine(Board& board, RoundContext context)
    : m_board(board), m_context(std::move(context)), m_rules(levelRules(m_context.level))
{
}

}  // namespace game
