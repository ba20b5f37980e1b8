#pragma once
// What the round engine works on: the elements and timers of one game screen, which the screen owns.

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

struct Board {
    platform::Window* window = nullptr;
    platform::PictureBox* deme = nullptr;
    platform::PictureBox* deme2 = nullptr;
    std::array<platform::PictureBox*, kSlotCount> youso{};
    platform::PictureBox* katip = nullptr;
    platform::PictureBox* watasi = nullptr;        // Strongest only
    platform::Label* gourei0 = nullptr;
    std::array<platform::Label*, 9> ten{};          // nullptr where the screen has no such member
    std::array<platform::Label*, 11> endme{};       // Strongest only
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
    platform::Timer* atodasiT = nullptr;
    platform::Timer* taiT = nullptr;
    platform::Timer* syouri = nullptr;
    platform::Timer* syouri2 = nullptr;
    platform::Timer* roopT = nullptr;
    platform::Timer* endingT = nullptr;             // Strongest only
};

// A display takes a slot's picture; which slot it shows is told by the picture's identity alone.
inline void showSlot(platform::PictureBox& display, const Board& board, int slot)
{
    display.setPicture(board.youso.at(static_cast<size_t>(slot))->picture());
}

// The slot among [first, first + count) whose picture `display` holds, if any.
inline std::optional<int> slotShown(const platform::PictureBox& display, const Board& board, int first, int count)
{
    for (int slot = first; slot < first + count; ++slot)
        if (display.picture() == board.youso.at(static_cast<size_t>(slot))->picture()) return slot;
    return std::nullopt;
}

inline std::optional<int> playerSlotShown(const Board& board) { return slotShown(*board.deme, board, 0, kPlayerSlots); }

// The roulette counters of one level: they last for the whole run, across visits.
struct RouletteCounters {
    std::int32_t atodasiCount = 0;
    std::int32_t taiCount = 0;
};

}  // namespace game::round
