#pragma once
// What a round does for a player who listens through a screen reader and plays from the keyboard, and only
// while assistive technology is active: it announces the round's steps in the screen's own words, takes the
// focus to what the next move needs (the hands, Stop, the start button) and off an element about to hide,
// and lets each step of a roulette be heard as a cue whose pitch names the hand. Without assistive
// technology it does nothing at all, so the game is exactly its design.

#include "game/Types.h"
#include "platform/Announcer.h"
#include "platform/FocusRing.h"
#include "round/Board.h"

#include <QString>

#include <memory>

namespace game::round {

// Where a roulette's cue is heard: the late-play roulette in the middle; in the timing mode the computer's
// on the left and the player's on the right.
enum class CueSide { Centre, Left, Right };

class ReaderAid {
public:
    // It reads the hands the displays show and takes the focus to the player's hand buttons.
    ReaderAid(const HandDisplays& displays, platform::Announcer* announcer);
    ReaderAid(const ReaderAid&) = delete;
    ReaderAid& operator=(const ReaderAid&) = delete;
    ~ReaderAid();

    bool active() const;
    void say(const QString& text, platform::Urgency urgency = platform::Urgency::Polite);
    // Both hands as the displays show them.
    void sayHands();
    // The focus to a shown element, or to the first of the shown hand buttons.
    void focus(QWidget& element);
    void focusHands();
    // Before an element hides: if it has the focus, nothing has it, so the focus does not move on to the
    // homepage or the close button in the middle of a round.
    void leave(QWidget& element);
    void leaveHands();
    // One step of a roulette: the cue of the hand it shows, the same file closed first, so it restarts.
    void cue(Hand hand, CueSide side);

private:
    HandDisplays m_displays;
    platform::Announcer* m_announcer;
    std::unique_ptr<platform::FocusRing> m_hands;
};

}  // namespace game::round
