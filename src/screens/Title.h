#pragma once
// The title screen: the blinking title, the rules, the readme link and one button per level. It lives for
// the whole run and holds the unlock state of the higher levels in its buttons' enabled flags.

#include "game/Types.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/PushButton.h"
#include "platform/TextField.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "screens/Pictures.h"

#include <array>
#include <functional>
#include <memory>

namespace platform {
class TimerService;
}

namespace game::screens {

// The title keeps the design's names: label1 the title (blinking by timer1), the rules and the readme
// link; command1..3 (here command(level)) the level buttons; youso the three hands in its corners; text1 the
// hidden field the readme's path passes through.
inline constexpr int kTitleName = 0;
inline constexpr int kTitleRules = 1;
inline constexpr int kReadmeLink = 5;

inline constexpr std::uint32_t kTitleGreen = 0x00C000;
inline constexpr std::uint32_t kTitleLightGreen = 0x80FF80;
inline constexpr int kTitleBlinkMs = 300;

struct TitleHooks {
    std::function<void(Level)> openLevel;
    std::function<void()> closed;  // after the title's own close step; the program ends
};

class Title {
public:
    Title(platform::TimerService& timers, TitleHooks hooks);
    Title(const Title&) = delete;
    Title& operator=(const Title&) = delete;
    ~Title();

    // The title's creation step and its first showing, centred.
    void create();
    void showFirst();

    platform::Window& window() { return *m_window; }
    // Label1 has the members kTitleName (0), kTitleRules (1) and kReadmeLink (5).
    platform::Label* label1(int index) const;
    // Command1, Command2, Command3: the level buttons.
    platform::PushButton& command(Level level) const;
    platform::PictureBox& youso(int index) const { return *m_youso.at(static_cast<size_t>(index)); }
    platform::TextField& text1() { return m_text1; }

    void onLabel1Click(int index);
    // Gives every window the icon in all its sizes: once the title has first painted.
    void completeIcon();

private:
    void build();
    void blink();
    void setIcon(IconSizes sizes);

    TitleHooks m_hooks;
    std::unique_ptr<platform::Window> m_window;
    std::array<platform::Label*, 6> m_label1{};
    std::array<platform::PushButton*, kLevelCount> m_command{};
    std::array<platform::PictureBox*, 3> m_youso{};
    platform::TextField m_text1{QStringLiteral("Text1")};
    std::unique_ptr<platform::Timer> m_timer1;
};

}  // namespace game::screens
