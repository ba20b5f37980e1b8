/*
 * Speaks, moves the focus and plays cues for a player with a screen reader. Each of these actions
 * first asks active(), so callers can call them without checking. What is said about the hands is
 * read from the displays, so they must be up to date before sayHands is called.
 */
#include "round/ReaderAid.h"

#include "game/Texts.h"
#include "sound/Sound.h"

#include <array>
#include <string_view>

namespace game::round {
namespace {

// Each side's cues in the order of the hands.
constexpr std::array<std::array<std::string_view, kPlayerSlots>, 3> kCueFiles{{
    {sound::kCueRock, sound::kCueScissors, sound::kCuePaper},
    {sound::kCueRockLeft, sound::kCueScissorsLeft, sound::kCuePaperLeft},
    {sound::kCueRockRight, sound::kCueScissorsRight, sound::kCuePaperRight},
}};

}  // namespace

ReaderAid::ReaderAid(const HandDisplays& displays, platform::Announcer* announcer)
    : m_displays(displays),
      m_announcer(announcer)
{
    // The buttons go in by slot number, which sets their order in the focus ring.
    std::vector<QWidget*> hands;
    hands.reserve(kPlayerSlots);
    for (int slot = 0; slot < kPlayerSlots; ++slot) hands.push_back(m_displays.youso.at(static_cast<size_t>(slot)));
    m_hands = std::make_unique<platform::FocusRing>(std::move(hands));
}

ReaderAid::~ReaderAid() = default;

bool ReaderAid::active() const { return platform::assistiveTechnologyActive(); }

void ReaderAid::say(const QString& text, platform::Urgency urgency)
{
    if (m_announcer && active() && !text.isEmpty()) m_announcer->announce(text, urgency);
}

// A blank display gives no slot, and then nothing is said: both hands must be showing.
void ReaderAid::sayHands()
{
    const std::optional<int> player = playerSlotShown(m_displays);
    const std::optional<int> cpu = cpuSlotShown(m_displays);
    if (player && cpu) say(texts::handsSaid(cpuHandOfSlot(*cpu), playerHandOfSlot(*player)));
}

void ReaderAid::focus(QWidget& element)
{
    if (active() && !element.isHidden()) element.setFocus(Qt::OtherFocusReason);
}

void ReaderAid::focusHands()
{
    if (active()) m_hands->focusFirst();
}

// An element without the focus is left alone, so this can be called on every button about to hide.
void ReaderAid::leave(QWidget& element)
{
    if (active() && element.hasFocus()) element.clearFocus();
}

void ReaderAid::leaveHands()
{
    for (int slot = 0; slot < kPlayerSlots; ++slot) leave(*m_displays.youso.at(static_cast<size_t>(slot)));
}

void ReaderAid::cue(Hand hand, CueSide side)
{
    if (!active()) return;
    // The side picks the row and the hand the column: Left is 1, so a hand of value 1 gives
    // kCueScissorsLeft.
    const std::string_view file = kCueFiles.at(static_cast<size_t>(side)).at(static_cast<size_t>(hand));
    sound::soundClose(file);
    sound::soundPlay(file);
}

}  // namespace game::round
