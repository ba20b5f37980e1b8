#pragma once
// Plays rounds for the round, match and ending tests: scripts the computer's hand, stops the roulettes on
// the wanted hands and drives whole matches on the virtual clock.

#include "GameFixture.h"

#include "round/Board.h"
#include "round/LevelRules.h"
#include "round/RoundEngine.h"
#include "round/Rules.h"
#include "screens/Levels.h"
#include "sound/Sound.h"

#include <algorithm>
#include <string>
#include <vector>

class RoundFixture : public GameFixture {
protected:
    static constexpr int kCountInMs = game::round::kGoMs + game::round::kGoureiMs + game::round::kGoureiTTMs;

    // The slot whose picture `display` holds, or -1 when it holds none of them.
    int slotOf(const platform::PictureBox* display)
    {
        return game::round::slotShown(*display, board().youso, 0, game::kSlotCount).value_or(-1);
    }
    int playerShows() { return slotOf(board().deme); }
    int cpuShows() { return slotOf(board().deme2); }
    bool playerBlank() { return playerShows() < 0 || playerShows() == game::kBlankSlot; }
    bool cpuBlank() { return cpuShows() < 0 || cpuShows() == game::kBlankSlot; }

    // A random number whose hand draw gives `cpuSlot`.
    static double handValue(int cpuSlot) { return (cpuSlot - game::kCpuFirstSlot + 0.5) / 3.0; }

    // What the normal mode's computer draws to show `cpuSlot`: a fair draw on every level.
    void scriptNormalCpu(game::Level level, int cpuSlot)
    {
        if (level != game::Level::Normal) random.push(0.0);
        random.push(handValue(cpuSlot));
    }

    QString tenText(std::size_t i) { return board().ten.at(i)->text(); }
    bool tenShown(std::size_t i) { return !board().ten.at(i)->isHidden(); }
    int cpuScore() { return tenText(game::kCpuScore).toInt(); }
    int playerScore() { return tenText(game::kPlayerScore).toInt(); }
    game::round::LevelRules rules() { return game::screens::levelRow(screen()->level()).play.rules; }

    int count(const std::string& command)
    {
        return static_cast<int>(std::count(commands().begin(), commands().end(), command));
    }
    static std::string play(std::string_view file) { return sound::playCommand(file); }
    static std::string close(std::string_view file) { return sound::closeCommand(file); }

    std::vector<std::string> pending() { return clock.pendingNames(); }
    bool isPending(const std::string& name)
    {
        const auto names = pending();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // The verdict when the player's slot meets the computer's.
    static game::RoundOutcome outcomeOf(int playerSlot, int cpuSlot)
    {
        return game::round::judge(game::playerHandOfSlot(playerSlot), game::cpuHandOfSlot(cpuSlot));
    }

    // The hand the player shows for `outcome` against the computer's slot.
    static int playerSlotFor(game::RoundOutcome outcome, int cpuSlot)
    {
        for (int p = 0; p < game::kPlayerSlots; ++p)
            if (outcomeOf(p, cpuSlot) == outcome) return p;
        return -1;
    }

    // The computer's slot that gives `outcome` against the player's.
    static int cpuSlotFor(game::RoundOutcome outcome, int playerSlot)
    {
        for (int c = game::kCpuFirstSlot; c < game::kCpuFirstSlot + game::kPlayerSlots; ++c)
            if (outcomeOf(playerSlot, c) == outcome) return c;
        return -1;
    }

    // Steps the player's roulette until it shows `slot`, then presses Stop.
    void stopLateOn(int slot, Qt::MouseButton button = Qt::LeftButton)
    {
        for (int step = 0; step < 4 && playerShows() != slot; ++step) clock.advance(board().atodasiT->interval());
        ASSERT_EQ(playerShows(), slot);
        press(board().teisi, button);
    }

    // Lets both roulettes run until their hands give `outcome`, then presses "↑Stop↓".
    void stopTimingFor(game::RoundOutcome outcome)
    {
        for (int waited = 0; waited < 30000; waited += 50) {
            if (playerShows() >= 0 && outcomeOf(playerShows(), cpuShows()) == outcome) break;
            clock.advance(50);
        }
        ASSERT_EQ(outcomeOf(playerShows(), cpuShows()), outcome);
        press(board().teisi2);
    }

    // Plays one round to `outcome` and judges it: from the start click (or the replay after a tie)
    // through the mode the scores choose. Returns the mode it was played in.
    game::PlayMode playRound(game::RoundOutcome outcome)
    {
        const game::Level level = screen()->level();
        const game::PlayMode mode = game::round::modeForTotal(cpuScore() + playerScore());
        constexpr int lateCpuSlot = game::kCpuRock;
        if (mode == game::PlayMode::LatePlayMode) random.push(handValue(lateCpuSlot));
        if (!board().go->isHidden()) click(board().go);
        clock.advance(kCountInMs);
        switch (mode) {
        case game::PlayMode::NormalMode: {
            clock.advance(game::round::kGoureiT2Ms);
            const int cpuSlot = cpuSlotFor(game::RoundOutcome::CpuPoint, game::kPlayerRock);
            scriptNormalCpu(level, cpuSlot);
            click(board().youso[static_cast<size_t>(playerSlotFor(outcome, cpuSlot))]);
            break;
        }
        case game::PlayMode::LatePlayMode: stopLateOn(playerSlotFor(outcome, lateCpuSlot)); break;
        case game::PlayMode::TimingMode: stopTimingFor(outcome); break;
        }
        clock.advance(game::round::kHanMs);
        return mode;
    }

    // Plays decided rounds, one per outcome given.
    void playRounds(const std::vector<game::RoundOutcome>& outcomes)
    {
        for (game::RoundOutcome outcome : outcomes) playRound(outcome);
    }

    // Takes the open screen to `cpu` : `player` with alternating points, ending on the given side's point.
    void reachScores(int cpu, int player)
    {
        while (cpuScore() < cpu || playerScore() < player) {
            const bool cpuNext = cpuScore() < cpu && (playerScore() >= player || cpuScore() <= playerScore());
            playRound(cpuNext ? game::RoundOutcome::CpuPoint : game::RoundOutcome::PlayerPoint);
        }
    }
};

using game::Level;
using game::PlayMode;
using game::RoundOutcome;
