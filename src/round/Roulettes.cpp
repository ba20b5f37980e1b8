#include "round/Roulettes.h"

#include "platform/Accessible.h"
#include "round/Rules.h"

namespace game::round {

Roulettes::Roulettes(const RouletteElements& elements, const LevelRules& rules, RouletteCounters& counters,
                     platform::RandomSource& random, ReaderAid& aid)
    : m_elements(elements),
      m_rules(rules),
      m_counters(counters),
      m_random(random),
      m_aid(aid)
{
    m_elements.atodasiT->setOnTick([this] { onAtodasiTick(); });
    m_elements.taiT->setOnTick([this] { onTaiTick(); });
    m_elements.teisi->setOnPress([this] { onTeisiPress(); });
    m_elements.teisi2->setOnPress([this] { onTeisi2Press(); });
}

void Roulettes::atodasiStart()
{
    platform::renewForReaders(*m_elements.teisi);
    m_elements.teisi->show();
    // The computer plays fair here on every level: the bias belongs to the normal mode alone.
    showSlot(*m_elements.hands.deme2, m_elements.hands.youso, cpuSlotOf(fairCpuHand(m_random)));
    m_elements.atodasiT->setEnabled(true);
}

void Roulettes::taimingStart()
{
    platform::renewForReaders(*m_elements.teisi2);
    m_elements.teisi2->show();
    m_elements.taiT->setEnabled(true);
    showSlot(*m_elements.hands.deme2, m_elements.hands.youso, kCpuPaper);
    showSlot(*m_elements.hands.deme, m_elements.hands.youso, kPlayerRock);
    m_elements.atodasiT->setInterval(m_rules.atodasiTimingMs);
    m_elements.atodasiT->setEnabled(true);
}

void Roulettes::onAtodasiTick()
{
    const int slot = m_counters.atodasiCount % kPlayerSlots;
    showSlot(*m_elements.hands.deme, m_elements.hands.youso, slot);
    // The computer's roulette turns only in the timing mode: then the player's is heard on the right.
    m_aid.cue(playerHandOfSlot(slot), m_elements.taiT->enabled() ? CueSide::Right : CueSide::Centre);
    m_counters.atodasiCount = nextInCycle(m_counters.atodasiCount, kPlayerSlots);
}

void Roulettes::onTaiTick()
{
    const int slot = kCpuFirstSlot + m_counters.taiCount % kPlayerSlots;
    showSlot(*m_elements.hands.deme2, m_elements.hands.youso, slot);
    m_aid.cue(cpuHandOfSlot(slot), CueSide::Left);
    m_counters.taiCount = nextInCycle(m_counters.taiCount, kPlayerSlots);
}

void Roulettes::onTeisiPress()
{
    // Before the first step the player's display is still blank: a judge now could decide nothing and
    // would leave the round with no way on, so the press is let pass and the roulette keeps turning.
    if (!playerSlotShown(m_elements.hands)) return;
    m_elements.atodasiT->setEnabled(false);
    m_elements.hanT->setEnabled(true);
    m_aid.leave(*m_elements.teisi);
    m_elements.teisi->hide();
    m_elements.modeLabel->setText(QString());
    m_aid.sayHands();
}

void Roulettes::onTeisi2Press()
{
    m_elements.atodasiT->setInterval(m_rules.atodasiLateMs);
    m_elements.atodasiT->setEnabled(false);
    m_elements.taiT->setEnabled(false);
    m_elements.hanT->setEnabled(true);
    m_aid.leave(*m_elements.teisi2);
    m_elements.teisi2->hide();
    m_elements.modeLabel->setText(QString());
    m_aid.sayHands();
}

}  // namespace game::round
