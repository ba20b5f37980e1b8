#pragma once
// The elements and timers of one game screen, which the screen owns and fills in; `partsOf` (RoundEngine.h)
// hands each class of the round the ones it uses, named.

#include "game/Types.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/PressButton.h"
#include "platform/PushButton.h"
#include "platform/TextField.h"
#include "platform/Timer.h"
#include "platform/Window.h"

#include <array>
#include <cstdint>
#include <optional>

namespace game::round {

// The elements keep the game's design names, which read as romanised Japanese:
//   deme      出目   the player's hand display (the picture shown is the hand)
//   deme2            the computer's hand display
//   youso     要素   the seven picture slots: the player's three hands (the buttons picked from), the
//                    computer's three, and the blank (see the slot constants in game/Types.h)
//   katip     勝ちP  the cheer picture shown after a won round
//   watasi    私     the player's silhouette of the Strongest ending
//   gourei0   号令   the call: "じゃん", "け ん", or after a tie "あ い", "こ で"
//   ten       点     the nine labels of the score board (named indices in game/Types.h)
//   endme            the eleven credit lines of the Strongest ending
//   go               the start button "勝　負"
//   teisi     停止   "Stop", which stops the player's roulette in the late-play mode
//   teisi2           "↑Stop↓", which stops both roulettes in the timing mode
//   command1         the homepage button; command2 the close button
//   text1            hidden field: the slot the player picked; text2 hidden field: 1 after a tie, else 0
// and the timers:
//   goT → goureiT → goureiTT → goureiT2   the count-in: start, first call, second call, mode, hand buttons
//   hanT      判     from the pick to the judge (hantei, 判定)
//   katiT     勝ち   how long the cheer picture stays
//   waraiT    笑い   how long the computer's laugh lasts (only while a screen reader is in use: the start
//                    button takes the focus back after it)
//   atodasiT  後出し  one step of the player's roulette; taiT (タイミング) one of the computer's
//   syouri, syouri2  勝利  the blink of the computer's and the player's result
//   roopT     ループ  restarts the level music after its running time
//   endingT          one step of the ending roll
// The handlers keep the design's names too: cpuKime (CPU決め, the computer's hand), hantei (the judge),
// tenCheck (the score board's check), atodasiStart and taimingStart (the two roulette modes).
// The seven picture slots, in the order of the slot constants.
using Slots = std::array<platform::PictureBox*, kSlotCount>;

struct Board {
    platform::Window* window = nullptr;
    platform::PictureBox* deme = nullptr;
    platform::PictureBox* deme2 = nullptr;
    Slots youso{};
    platform::PictureBox* katip = nullptr;
    platform::PictureBox* watasi = nullptr;  // Strongest only
    platform::Label* gourei0 = nullptr;
    std::array<platform::Label*, kTenCount> ten{};      // nullptr where the screen has no such member
    std::array<platform::Label*, kEndmeCount> endme{};  // Strongest only
    platform::PushButton* go = nullptr;
    platform::PressButton* teisi = nullptr;
    platform::PressButton* teisi2 = nullptr;
    platform::PushButton* command1 = nullptr;
    platform::PushButton* command2 = nullptr;
    platform::TextField* text1 = nullptr;
    platform::TextField* text2 = nullptr;

    platform::Timer* goT = nullptr;
    platform::Timer* goureiT = nullptr;
    platform::Timer* goureiTT = nullptr;
    platform::Timer* goureiT2 = nullptr;
    platform::Timer* hanT = nullptr;
    platform::Timer* katiT = nullptr;
    platform::Timer* waraiT = nullptr;
    platform::Timer* atodasiT = nullptr;
    platform::Timer* taiT = nullptr;
    platform::Timer* syouri = nullptr;
    platform::Timer* syouri2 = nullptr;
    platform::Timer* roopT = nullptr;
    platform::Timer* endingT = nullptr;  // Strongest only
};

// The two hand displays and the slots whose pictures they take: what showing and reading a hand needs.
struct HandDisplays {
    platform::PictureBox* deme = nullptr;
    platform::PictureBox* deme2 = nullptr;
    Slots youso{};
};

// A display takes a slot's picture; which slot it shows is told by the picture's identity alone.
inline void showSlot(platform::PictureBox& display, const Slots& youso, int slot)
{
    display.setPicture(youso.at(static_cast<size_t>(slot))->picture());
}

// The slot among [first, first + count) whose picture `display` holds, if any.
inline std::optional<int> slotShown(const platform::PictureBox& display, const Slots& youso, int first, int count)
{
    for (int slot = first; slot < first + count; ++slot)
        if (display.picture() == youso.at(static_cast<size_t>(slot))->picture()) return slot;
    return std::nullopt;
}

inline std::optional<int> playerSlotShown(const HandDisplays& hands)
{
    return slotShown(*hands.deme, hands.youso, 0, kPlayerSlots);
}
inline std::optional<int> cpuSlotShown(const HandDisplays& hands)
{
    return slotShown(*hands.deme2, hands.youso, kCpuFirstSlot, kPlayerSlots);
}

// The roulette counters of one level: they last for the whole run, across visits.
struct RouletteCounters {
    std::int32_t atodasiCount = 0;
    std::int32_t taiCount = 0;
};
// Every level's, in the order of the levels: the run holds them.
using LevelCounters = std::array<RouletteCounters, kLevelCount>;

}  // namespace game::round
