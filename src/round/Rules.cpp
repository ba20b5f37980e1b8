/*
 * Decides hands, verdicts, modes and score events from the arguments alone, apart from the random
 * draws. The judge and the biased computer hand share handThatBeats, so they agree on what wins.
 */
#include "round/Rules.h"

#include "platform/Random.h"

namespace game::round {

Hand handThatBeats(Hand hand)
{
    switch (hand) {
    case Hand::Rock: return Hand::Paper;
    case Hand::Scissors: return Hand::Rock;
    case Hand::Paper: return Hand::Scissors;
    }
    return Hand::Paper;
}

// Rock against Paper is a CpuPoint, because Paper is what handThatBeats gives for Rock.
RoundOutcome judge(Hand player, Hand cpu)
{
    if (player == cpu) return RoundOutcome::Tie;
    return cpu == handThatBeats(player) ? RoundOutcome::CpuPoint : RoundOutcome::PlayerPoint;
}

Hand fairCpuHand(platform::RandomSource& random) { return cpuHandOfSlot(kCpuFirstSlot + platform::handDraw(random)); }

Hand cpuChoice(const LevelRules& rules, Hand pick, platform::RandomSource& random)
{
    // A draw equal to the threshold still gives a fair hand.
    if (!rules.biasThreshold || platform::percentDraw(random) <= *rules.biasThreshold) return fairCpuHand(random);
    return handThatBeats(pick);
}

PlayMode modeForTotal(int total)
{
    // A total of 5 leaves 2, the timing mode; 6 leaves 0, the normal mode again.
    switch (total % 3) {
    case 1: return PlayMode::LatePlayMode;
    case 2: return PlayMode::TimingMode;
    default: return PlayMode::NormalMode;
    }
}

// Tests for equality, so a score is expected to pass through 4 and 5 one point at a time.
ScoreEvent scoreEvent(int score)
{
    if (score == kReachScore) return ScoreEvent::Reach;
    if (score == kWinningScore) return ScoreEvent::Win;
    return ScoreEvent::None;
}

}  // namespace game::round
