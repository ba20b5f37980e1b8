/*
 * Runs a round as a chain of timers, where each handler does its step, switches its own timer off
 * and starts what follows. A click on go leads through two calls to the choice of mode; the normal
 * mode then waits for a pick, while the other two hand over to the roulettes. All three modes end
 * at hanT, whose tick judges the two displays. A tie starts the chain again by itself, and a point
 * shows go again unless it won the match. State passes between steps through the displays and the
 * fields text1 and text2.
 */
#include "round/RoundEngine.h"

#include "game/Texts.h"
#include "platform/Accessible.h"
#include "round/Rules.h"
#include "sound/Sound.h"

namespace game::round {

// Some elements go to several parts on purpose. The roulettes switch hanT on while the engine
// handles its tick, and katiT is started by the engine but also stopped by the match end.
RoundParts partsOf(const Board& board)
{
    const HandDisplays hands{.deme = board.deme, .deme2 = board.deme2, .youso = board.youso};
    return {
        .engine = {.hands = hands,
                   .katip = board.katip,
                   .gourei0 = board.gourei0,
                   .cpuScore = board.ten[kCpuScore],
                   .playerScore = board.ten[kPlayerScore],
                   .modeLabel = board.ten[kModeLabel],
                   .go = board.go,
                   .teisi = board.teisi,
                   .teisi2 = board.teisi2,
                   .text1 = board.text1,
                   .text2 = board.text2,
                   .goT = board.goT,
                   .goureiT = board.goureiT,
                   .goureiTT = board.goureiTT,
                   .goureiT2 = board.goureiT2,
                   .hanT = board.hanT,
                   .katiT = board.katiT,
                   .waraiT = board.waraiT},
        .readerAid = hands,
        .roulettes = {.hands = hands,
                      .teisi = board.teisi,
                      .teisi2 = board.teisi2,
                      .modeLabel = board.ten[kModeLabel],
                      .atodasiT = board.atodasiT,
                      .taiT = board.taiT,
                      .hanT = board.hanT},
        .musicLoop = board.roopT,
        .matchEnd = {.window = board.window,
                     .ten = board.ten,
                     .cpuScore = board.ten[kCpuScore],
                     .playerScore = board.ten[kPlayerScore],
                     .cpuReach = board.ten[kCpuReach],
                     .playerReach = board.ten[kPlayerReach],
                     .deme = board.deme,
                     .deme2 = board.deme2,
                     .watasi = board.watasi,
                     .katiT = board.katiT,
                     .syouri = board.syouri,
                     .syouri2 = board.syouri2,
                     .ending = {.endme = board.endme, .endingT = board.endingT}},
        .scoreBoard = {.ten = board.ten,
                       .cpuScore = board.ten[kCpuScore],
                       .playerScore = board.ten[kPlayerScore],
                       .cpuReach = board.ten[kCpuReach],
                       .playerReach = board.ten[kPlayerReach]},
    };
}

// Members are built in the order the class declares them, and the later ones rely on the earlier:
// m_context must come first, as context has been moved from, then m_music before m_matchEnd, and
// m_matchEnd before m_scoreBoard.
RoundEngine::RoundEngine(const RoundParts& parts, RoundContext context)
    : m_elements(parts.engine),
      m_context(std::move(context)),
      m_rules(m_context.play.rules),
      m_aid(parts.readerAid, m_context.announcer),
      m_roulettes(parts.roulettes, m_rules, m_context.counters, m_context.random, m_aid),
      m_music(m_context.play.music, *parts.musicLoop),
      m_matchEnd(parts.matchEnd, m_context.play, m_music, m_context.unlockNextLevel, m_context.clientHeightTwips),
      m_scoreBoard(parts.scoreBoard, m_matchEnd)
{
    m_elements.go->setOnClick([this] { onGoClick(); });
    // The slot is captured by value, so each button keeps its own number after the loop has moved
    // on.
    for (int slot = 0; slot < kPlayerSlots; ++slot)
        m_elements.hands.youso[static_cast<size_t>(slot)]->setOnClick([this, slot] { onPick(slot); });
    m_elements.goT->setOnTick([this] { onGoTick(); });
    m_elements.goureiT->setOnTick([this] { onGoureiTick(); });
    m_elements.goureiTT->setOnTick([this] { onGoureiTTTick(); });
    m_elements.goureiT2->setOnTick([this] { onGoureiT2Tick(); });
    m_elements.hanT->setOnTick([this] { onHanTick(); });
    m_elements.katiT->setOnTick([this] { onKatiTick(); });
    m_elements.waraiT->setOnTick([this] { onWaraiTick(); });
}

// text2 becomes 1 in onTie and goes back to 0 at a point or a click on go, so the flag holds
// through the whole replay.
bool RoundEngine::tieCall() const { return m_elements.text2->value() == 1; }

void RoundEngine::showHandButtons(bool shown)
{
    for (int slot = 0; slot < kPlayerSlots; ++slot) {
        platform::PictureBox& hand = *m_elements.hands.youso[static_cast<size_t>(slot)];
        if (shown) platform::renewForReaders(hand);
        hand.setVisible(shown);
    }
}

void RoundEngine::onGoClick()
{
    m_elements.goT->setEnabled(true);
    showSlot(*m_elements.hands.deme, m_elements.hands.youso, kBlankSlot);
    showSlot(*m_elements.hands.deme2, m_elements.hands.youso, kBlankSlot);
    // A round started by hand is no replay, so the tie mark is cleared before the calls read it.
    m_elements.text2->setText(QStringLiteral("0"));
    m_elements.gourei0->setText(texts::kFirstCall);
    m_aid.leave(*m_elements.go);
    // With go hidden, a second round can't be started from it while this one runs; it returns only
    // after a point that leaves the match open.
    m_elements.go->hide();
}

// Reached from a click on go or straight from a tie. By the intervals in LevelRules.h, the hand
// buttons of the normal mode come 500 + 700 + 700 + 500 = 2400 ms after the click.
void RoundEngine::onGoTick()
{
    m_elements.gourei0->show();
    m_aid.say(m_elements.gourei0->text());
    m_elements.goT->setEnabled(false);
    m_elements.goureiT->setEnabled(true);
}

void RoundEngine::onGoureiTick()
{
    m_elements.gourei0->setText(tieCall() ? texts::kSecondTieCall : texts::kSecondCall);
    m_aid.say(m_elements.gourei0->text());
    m_elements.goureiT->setEnabled(false);
    m_elements.goureiTT->setEnabled(true);
}

void RoundEngine::onGoureiTTTick()
{
    // A tie leaves the scores as they were, so a replay runs in the mode of the tied round.
    const PlayMode mode = modeForTotal(m_scoreBoard.playerScore() + m_scoreBoard.cpuScore());
    // The mode must start before the focus is moved below: atodasiStart and taimingStart show the
    // stop buttons, and ReaderAid::focus passes over a hidden element. atodasiStart also puts up
    // the computer's hand that is read out there.
    switch (mode) {
    case PlayMode::NormalMode: m_elements.goureiT2->setEnabled(true); break;
    case PlayMode::LatePlayMode: m_roulettes.atodasiStart(); break;
    case PlayMode::TimingMode: m_roulettes.taimingStart(); break;
    }
    m_elements.modeLabel->setText(texts::modeName(mode));
    // The mode's own button takes the focus; in the late-play mode the computer's hand is shown at once, and
    // the player needs it to stop on the hand that beats it.
    switch (mode) {
    // No focus is moved yet, because the hand buttons appear only at the goureiT2 tick.
    case PlayMode::NormalMode: m_aid.say(texts::modeName(mode)); break;
    case PlayMode::LatePlayMode: {
        m_aid.focus(*m_elements.teisi);
        const std::optional<int> cpu = cpuSlotShown(m_elements.hands);
        QString said = texts::modeName(mode);
        if (cpu) said += texts::kSaidSeparator + texts::sideHandSaid(texts::kCpuSide, cpuHandOfSlot(*cpu));
        m_aid.say(said);
        break;
    }
    case PlayMode::TimingMode:
        m_aid.focus(*m_elements.teisi2);
        m_aid.say(texts::modeName(mode));
        break;
    }
    // Hidden before its text goes back, so a screen reader hears the first call when it next shows, not now.
    m_elements.gourei0->hide();
    m_elements.gourei0->setText(tieCall() ? texts::kFirstTieCall : texts::kFirstCall);
    m_elements.goureiTT->setEnabled(false);
}

void RoundEngine::onGoureiT2Tick()
{
    // The buttons are shown first, since the focus goes to the first shown one.
    showHandButtons(true);
    m_aid.focusHands();
    m_elements.goureiT2->setEnabled(false);
}

void RoundEngine::onPick(int slot)
{
    showSlot(*m_elements.hands.deme, m_elements.hands.youso, slot);
    // cpuKime reads the pick back from text1, so this has to be written before it is called.
    m_elements.text1->setText(QString::number(slot));
    // The focus is taken off the buttons while they are still shown; once they hide, it could move
    // on to another control.
    m_aid.leaveHands();
    showHandButtons(false);
    cpuKime();
    // Comes after cpuKime, because nothing is said until both displays show a hand.
    m_aid.sayHands();
    m_elements.hanT->setEnabled(true);
    m_elements.modeLabel->setText(QString());
}

void RoundEngine::cpuKime()
{
    const Hand pick = playerHandOfSlot(m_elements.text1->value());
    showSlot(*m_elements.hands.deme2, m_elements.hands.youso, cpuSlotOf(cpuChoice(m_rules, pick, m_context.random)));
}

void RoundEngine::onHanTick()
{
    hantei();
    // Switched off whatever the outcome, so each start of hanT judges once.
    m_elements.hanT->setEnabled(false);
}

RoundOutcome RoundEngine::hantei()
{
    // The player's hand is read once, before onTie can blank deme. If it is blank, no score, label
    // or timer changes.
    const std::optional<int> player = playerSlotShown(m_elements.hands);
    if (!player) return RoundOutcome::NoDecision;
    const Hand playerHand = playerHandOfSlot(*player);
    // Whether deme2 shows a computer hand that gives `verdict` against the player's.
    auto cpuGives = [&](RoundOutcome verdict) {
        const std::optional<int> cpu = cpuSlotShown(m_elements.hands);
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
    // Blank displays also matter to the replay: in the late-play mode a press on teisi is ignored
    // until the roulette has shown its first hand.
    showSlot(*m_elements.hands.deme, m_elements.hands.youso, kBlankSlot);
    showSlot(*m_elements.hands.deme2, m_elements.hands.youso, kBlankSlot);
    m_elements.text2->setText(QStringLiteral("1"));
    m_elements.gourei0->setText(texts::kFirstTieCall);
    // The replay starts at the first call without a click, so go stays hidden.
    m_elements.goT->setEnabled(true);
}

void RoundEngine::onPlayerPoint()
{
    // The new score runs the score board's check inside this write, before the cheer.
    m_elements.playerScore->setText(QString::number(m_scoreBoard.playerScore() + 1));
    m_elements.text2->setText(QStringLiteral("0"));
    // Follows the score write, because the announcement reads the new score and whether the match
    // is over.
    sayPoint(false);
    // On the winning point the check has already run the match end, which switched katiT off.
    // Going on would start the cheer again and offer go after the match is over.
    if (m_scoreBoard.playerScore() >= kWinningScore) return;
    sound::soundPlay(sound::kCheer);
    m_elements.katiT->setEnabled(true);
    m_elements.katip->show();
    m_elements.go->show();
}

void RoundEngine::onCpuPoint()
{
    m_elements.cpuScore->setText(QString::number(m_scoreBoard.cpuScore() + 1));
    m_elements.text2->setText(QStringLiteral("0"));
    sayPoint(true);
    // As for the player's point, a won match gets neither the laugh nor go.
    if (m_scoreBoard.cpuScore() >= kWinningScore) return;
    sound::soundPlay(sound::kLaugh);
    m_elements.go->show();
    // waraiT does nothing but move the focus, so it runs only for a screen reader. go is already
    // shown by then.
    if (m_aid.active()) m_elements.waraiT->setEnabled(true);
}

void RoundEngine::sayPoint(bool cpuScored)
{
    const int cpu = m_scoreBoard.cpuScore();
    const int player = m_scoreBoard.playerScore();
    QString said = texts::scoreSaid(cpu, player);
    const int scorer = cpuScored ? cpu : player;
    // Only the side that has just scored is tested, so a reach the other side already had is not
    // announced again.
    if (scoreEvent(scorer) == ScoreEvent::Reach)
        said += texts::kSaidSeparator + texts::reachSaid(cpuScored ? texts::kCpuSide : texts::kPlayerName);
    if (!m_scoreBoard.matchOver()) {
        m_aid.say(said);
        return;
    }
    // Score and result go out as one announcement, the result last.
    said += texts::kSaidSeparator + (cpuScored ? texts::kCpuWins : texts::kPlayerWins);
    m_aid.say(said, platform::Urgency::Assertive);
}

void RoundEngine::onWaraiTick()
{
    m_elements.waraiT->setEnabled(false);
    // If the player has already clicked go during the laugh, it is hidden again and the focus
    // stays where the new round has it.
    m_aid.focus(*m_elements.go);
}

// Ends the cheer and then gives a screen reader's focus to go, which has been usable since the
// point. When a click has already hidden it, the focus is not moved.
void RoundEngine::onKatiTick()
{
    sound::soundClose(sound::kCheer);
    m_elements.katip->hide();
    m_elements.katiT->setEnabled(false);
    m_aid.focus(*m_elements.go);
}

}  // namespace game::round
