#include "round/RoundEngine.h"

#include "game/Texts.h"
#include "platform/Accessible.h"
#include "round/Rules.h"
#include "sound/Sound.h"

namespace game::round {

RoundEngine::RoundEngine(Board& board, RoundContext context)
    : m_board(board),
      m_context(std::move(context)),
      m_rules(m_context.play.rules),
      m_aid(m_board, m_context.announcer),
      m_roulettes(m_board, m_rules, m_context.counters, m_context.random, m_aid),
      m_music(m_context.play.music, *m_board.roopT),
      m_matchEnd(m_board, m_context.play, m_music, m_context.unlockNextLevel, m_context.clientHeightTwips),
      m_scoreBoard(m_board, m_matchEnd)
{
    m_board.go->setOnClick([this] { onGoClick(); });
    for (int slot = 0; slot < kPlayerSlots; ++slot)
        m_board.youso[static_cast<size_t>(slot)]->setOnClick([this, slot] { onPick(slot); });
    m_board.goT->setOnTick([this] { onGoTick(); });
    m_board.goureiT->setOnTick([this] { onGoureiTick(); });
    m_board.goureiTT->setOnTick([this] { onGoureiTTTick(); });
    m_board.goureiT2->setOnTick([this] { onGoureiT2Tick(); });
    m_board.hanT->setOnTick([this] { onHanTick(); });
    m_board.katiT->setOnTick([this] { onKatiTick(); });
    m_board.waraiT->setOnTick([this] { onWaraiTick(); });
}

bool RoundEngine::tieCall() const { return m_board.text2->value() == 1; }

void RoundEngine::showHandButtons(bool shown)
{
    for (int slot = 0; slot < kPlayerSlots; ++slot) {
        platform::PictureBox& hand = *m_board.youso[static_cast<size_t>(slot)];
        if (shown) platform::renewForReaders(hand);
        hand.setVisible(shown);
    }
}

void RoundEngine::onGoClick()
{
    m_board.goT->setEnabled(true);
    showSlot(*m_board.deme, m_board, kBlankSlot);
    showSlot(*m_board.deme2, m_board, kBlankSlot);
    m_board.text2->setText(QStringLiteral("0"));
    m_board.gourei0->setText(texts::kFirstCall);
    m_aid.leave(*m_board.go);
    m_board.go->hide();
}

void RoundEngine::onGoTick()
{
    m_board.gourei0->show();
    m_aid.say(m_board.gourei0->text());
    m_board.goT->setEnabled(false);
    m_board.goureiT->setEnabled(true);
}

void RoundEngine::onGoureiTick()
{
    m_board.gourei0->setText(tieCall() ? texts::kSecondTieCall : texts::kSecondCall);
    m_aid.say(m_board.gourei0->text());
    m_board.goureiT->setEnabled(false);
    m_board.goureiTT->setEnabled(true);
}

void RoundEngine::onGoureiTTTick()
{
    // A tie leaves the scores as they were, so a replay runs in the mode of the tied round.
    const PlayMode mode = modeForTotal(m_scoreBoard.playerScore() + m_scoreBoard.cpuScore());
    switch (mode) {
    case PlayMode::NormalMode: m_board.goureiT2->setEnabled(true); break;
    case PlayMode::LatePlayMode: m_roulettes.atodasiStart(); break;
    case PlayMode::TimingMode: m_roulettes.taimingStart(); break;
    }
    m_board.ten[kModeLabel]->setText(texts::modeName(mode));
    // The mode's own button takes the focus; in the late-play mode the computer's hand is shown at once, and
    // the player needs it to stop on the hand that beats it.
    switch (mode) {
    case PlayMode::NormalMode: m_aid.say(texts::modeName(mode)); break;
    case PlayMode::LatePlayMode: {
        m_aid.focus(*m_board.teisi);
        const std::optional<int> cpu = slotShown(*m_board.deme2, m_board, kCpuFirstSlot, kPlayerSlots);
        QString said = texts::modeName(mode);
        if (cpu) said += texts::kSaidSeparator + texts::sideHandSaid(texts::kCpuSide, cpuHandOfSlot(*cpu));
        m_aid.say(said);
        break;
    }
    case PlayMode::TimingMode:
        m_aid.focus(*m_board.teisi2);
        m_aid.say(texts::modeName(mode));
        break;
    }
    // Hidden before its text goes back, so a screen reader hears the first call when it next shows, not now.
    m_board.gourei0->hide();
    m_board.gourei0->setText(tieCall() ? texts::kFirstTieCall : texts::kFirstCall);
    m_board.goureiTT->setEnabled(false);
}

void RoundEngine::onGoureiT2Tick()
{
    showHandButtons(true);
    m_aid.focusHands();
    m_board.goureiT2->setEnabled(false);
}

void RoundEngine::onPick(int slot)
{
    showSlot(*m_board.deme, m_board, slot);
    m_board.text1->setText(QString::number(slot));
    m_aid.leaveHands();
    showHandButtons(false);
    cpuKime();
    m_aid.sayHands();
    m_board.hanT->setEnabled(true);
    m_board.ten[kModeLabel]->setText(QString());
}

void RoundEngine::cpuKime()
{
    const Hand pick = playerHandOfSlot(m_board.text1->value());
    showSlot(*m_board.deme2, m_board, cpuSlotOf(cpuChoice(m_rules, pick, m_context.random)));
}

void RoundEngine::onHanTick()
{
    hantei();
    m_board.hanT->setEnabled(false);
}

RoundOutcome RoundEngine::hantei()
{
    const std::optional<int> player = playerSlotShown(m_board);
    if (!player) return RoundOutcome::NoDecision;
    const Hand playerHand = playerHandOfSlot(*player);
    // Whether deme2 shows a computer hand that gives `verdict` against the player's.
    auto cpuGives = [&](RoundOutcome verdict) {
        const std::optional<int> cpu = slotShown(*m_board.deme2, m_board, kCpuFirstSlot, kPlayerSlots);
        return cpu && judge(playerHand, cpuHandOfSlot(*cpu)) == verdict;
    };
    // Three tests in this order, each reading deme2 anew; a tie blanks it, so at most one holds.
    RoundOutcome outcome = RoundOutcome::NoDecision;
    if (cpuGives(RoundOutcome::Tie)) {
        onTie();
        outcome = RoundOutcome::Tie;
    }
    if (cpuGives(RoundOutcome::PlayerPoint)) {
        onPlayerPoint();
        outcome = RoundOutcome::PlayerPoint;
    }
    if (cpuGives(RoundOutcome::CpuPoint)) {
        onCpuPoint();
        outcome = RoundOutcome::CpuPoint;
    }
    return outcome;
}

void RoundEngine::onTie()
{
    showSlot(*m_board.deme, m_board, kBlankSlot);
    showSlot(*m_board.deme2, m_board, kBlankSlot);
    m_board.text2->setText(QStringLiteral("1"));
    m_board.gourei0->setText(texts::kFirstTieCall);
    m_board.goT->setEnabled(true);
}

void RoundEngine::onPlayerPoint()
{
    // The new score runs the score board's check inside this write, before the cheer.
    m_board.ten[kPlayerScore]->setText(QString::number(m_scoreBoard.playerScore() + 1));
    m_board.text2->setText(QStringLiteral("0"));
    sayPoint(false);
    if (m_scoreBoard.playerScore() >= kWinningScore) return;
    sound::soundPlay(sound::kCheer);
    m_board.katiT->setEnabled(true);
    m_board.katip->show();
    m_board.go->show();
}

void RoundEngine::onCpuPoint()
{
    m_board.ten[kCpuScore]->setText(QString::number(m_scoreBoard.cpuScore() + 1));
    m_board.text2->setText(QStringLiteral("0"));
    sayPoint(true);
    if (m_scoreBoard.cpuScore() >= kWinningScore) return;
    sound::soundPlay(sound::kLaugh);
    m_board.go->show();
    if (m_aid.active()) m_board.waraiT->setEnabled(true);
}

void RoundEngine::sayPoint(bool cpuScored)
{
    const int cpu = m_scoreBoard.cpuScore();
    const int player = m_scoreBoard.playerScore();
    QString said = texts::scoreSaid(cpu, player);
    const int scorer = cpuScored ? cpu : player;
    if (scoreEvent(scorer) == ScoreEvent::Reach)
        said += texts::kSaidSeparator + texts::reachSaid(cpuScored ? texts::kCpuSide : texts::kPlayerName);
    if (!m_scoreBoard.matchOver()) {
        m_aid.say(said);
        return;
    }
    said += texts::kSaidSeparator + (cpuScored ? texts::kCpuWins : texts::kPlayerWins);
    m_aid.say(said, platform::Urgency::Assertive);
}

void RoundEngine::onWaraiTick()
{
    m_board.waraiT->setEnabled(false);
    m_aid.focus(*m_board.go);
}

void RoundEngine::onKatiTick()
{
    sound::soundClose(sound::kCheer);
    m_board.katip->hide();
    m_board.katiT->setEnabled(false);
    m_aid.focus(*m_board.go);
}

}  // namespace game::round
