#include "round/Roulettes.h"

#include "platform/Accessible.h"
#include "round/Rules.h"

namespace game::round {

Roulettes::Roulettes(Board& board, const LevelRules& rules, RouletteCounters& counters, platform::RandomSource& random,
                     ReaderAid& aid)
    : m_board(board),
      m_rules(rules),
      m_counters(counters),
      m_random(random),
      m_aid(aid)
{
    m_board.atodasiT->setOnTick([this] { onAtodasiTick(); });
    m_board.taiT->setOnTick([this] { onTaiTick(); });
    m_board.teisi->setOnPress([this] { onTeisiPress(); });
    m_board.teisi2->setOnPress([this] { onTeisi2Press(); });
}

void Roulettes::atodasiStart()
{
    platform::renewForReaders(*m_board.teisi);
    m_board.teisi->show();
    // The computer plays fair here on every level: the bias belongs to the normal mode alone.
    showSlot(*m_board.deme2, m_board, cpuSlotOf(fairCpuHand(m_random)));
    m_board.atodasiT->setEnabled(true);
}

void Roulettes::taimingStart()
{
    platform::renewForReaders(*m_board.teisi2);
    m_board.teisi2->show();
    m_board.taiT->setEnabled(true);
    showSlot(*m_board.deme2, m_board, kCpuPaper);
    showSlot(*m_board.deme, m_board, kPlayerRock);
    m_board.atodasiT->setInterval(m_rules.atodasiTimingMs);
    m_board.atodasiT->setEnabled(true);
}

void Roulettes::onAtodasiTick()
{
    const int slot = m_counters.atodasiCount % kPlayerSlots;
    showSlot(*m_board.deme, m_board, slot);
    // The computer's roulette turns only in the timing mode: then the player's is heard on the right.
    m_aid.cue(playerHandOfSlot(slot), m_board.taiT->enabled() ? CueSide::Right : CueSide::Centre);
    m_counters.atodasiCount = nextInCycle(m_counters.atodasiCount, kPlayerSlots);
}

void Roulettes::onTaiTick()
{
    const int slot = kCpuFirstSlot + m_counters.taiCount % kPlayerSlots;
    showSlot(*m_board.deme2, m_board, slot);
    m_aid.cue(cpuHandOfSlot(slot), CueSide::Left);
    m_counters.taiCount = nextInCycle(m_counters.taiCount, kPlayerSlots);
}

void Roulettes::onTeisiPress()
{
    // Before the first step the player's display is still blank: a judge now could decide nothing and
    // would leave the round with no way on, so the press is let pass and the roulette keeps turning.
    if (!playerSlotShown(m_board)) return;
    m_board.atodasiT->setEnabled(false);
    m_board.hanT->setEnabled(true);
    m_aid.leave(*m_board.teisi);
    m_board.teisi->hide();
    m_board.ten[kModeLabel]->setText(QString());
    m_aid.sayHands();
}

void Roulettes::onTeisi2Press()
{
    m_board.atodasiT->setInterval(m_rules.atodasiLateMs);
    m_board.atodasiT->setEnabled(false);
    m_board.taiT->setEnabled(false);
    m_board.hanT->setEnabled(true);
    m_aid.leave(*m_board.teisi2);
    m_board.teisi2->hide();
    m_board.ten[kModeLabel]->setText(QString());
    m_aid.sayHands();
}

}  // namespace game::round
