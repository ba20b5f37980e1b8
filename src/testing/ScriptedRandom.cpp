/*
 * Plays back queued numbers, giving 0.0 until the first is pushed.
 */
#include "testing/ScriptedRandom.h"

namespace platform {

double ScriptedRandom::next()
{
    if (!m_values.empty()) {
        m_last = m_values.front();
        m_values.pop_front();
    }
    return m_last;
}

}  // namespace platform
