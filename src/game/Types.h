#pragma once
// The game's shared vocabulary: levels, hands, play modes and round outcomes.

#include <cstddef>
#include <cstdint>
#include <limits>

namespace game {

enum class Level { Normal, Strong, Strongest };
inline constexpr int kLevelCount = 3;
constexpr int levelIndex(Level level) { return static_cast<int>(level); }

// Rock beats Scissors, Scissors beats Paper, Paper beats Rock.
enum class Hand { Rock, Scissors, Paper };

enum class PlayMode { NormalMode, LatePlayMode, TimingMode };

enum class RoundOutcome { Tie, PlayerPoint, CpuPoint, NoDecision };

// The picture slots of a game screen: 0..2 the player's Rock, Scissors, Paper; 3..5 the CPU's Paper,
// Rock, Scissors, so CPU slot p + 3 beats player hand p; 6 the blank.
inline constexpr int kPlayerSlots = 3;
inline constexpr int kCpuFirstSlot = 3;
inline constexpr int kPlayerRock = 0, kPlayerScissors = 1, kPlayerPaper = 2;
inline constexpr int kCpuPaper = 3, kCpuRock = 4, kCpuScissors = 5;
inline constexpr int kBlankSlot = 6;
inline constexpr int kSlotCount = 7;

// The hand each slot shows on either side, and the computer's slot that shows a hand.
constexpr Hand playerHandOfSlot(int slot) { return static_cast<Hand>(slot % kPlayerSlots); }
constexpr Hand cpuHandOfSlot(int slot) { return static_cast<Hand>((slot - kCpuFirstSlot + 2) % kPlayerSlots); }
constexpr int cpuSlotOf(Hand hand) { return kCpuFirstSlot + (static_cast<int>(hand) + 1) % kPlayerSlots; }

// How many labels a game screen's score board (ten) and its credit roll (endme) have at most.
inline constexpr int kTenCount = 9;
inline constexpr int kEndmeCount = 11;

// The members of a game screen's ten label array, by what each shows.
inline constexpr std::size_t kCpuScore = 0;     // the computer's points
inline constexpr std::size_t kVersus = 1;       // "対" between the scores
inline constexpr std::size_t kPlayerScore = 2;  // the player's points
inline constexpr std::size_t kCpuName = 3;      // the computer's name
inline constexpr std::size_t kPlayerName = 4;   // "わたし"
inline constexpr std::size_t kModeLabel = 5;    // the play mode's name during a count-in
inline constexpr std::size_t kWinMark = 6;      // "勝", Strongest only
inline constexpr std::size_t kCpuReach = 7;     // "リーチ", then the computer's result
inline constexpr std::size_t kPlayerReach = 8;  // "リーチ", then the player's result

// A counter that grows by one and, past its largest value, starts again at 0 without breaking its cycle
// modulo `period`: it wraps from the largest value that leaves remainder period - 1.
constexpr std::int32_t nextInCycle(std::int32_t value, std::int32_t period)
{
    constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
    const std::int32_t last = top - top % period - 1;
    return value >= last ? 0 : value + 1;
}

}  // namespace game
