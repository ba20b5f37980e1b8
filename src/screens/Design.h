#pragma once
// A game screen's design as data: the window and every element in the state the screen opens in.
// The three levels' screens differ only in these tables.

#include "game/Types.h"
#include "platform/Fonts.h"
#include "platform/Label.h"
#include "platform/Units.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace game::screens {

// Which picture a picture element holds when the screen opens.
enum class Art { None, RockUp, ScissorsUp, PaperUp, PaperDown, RockDown, ScissorsDown, Cheer, Silhouette };

struct LabelDesign {
    platform::TwipsRect box;
    QString text;
    platform::FontSpec font;
    std::uint32_t colour = 0;
    platform::Label::Sizing sizing = platform::Label::Sizing::Box;
    bool wrap = false;
    bool shown = true;
};

struct PictureDesign {
    platform::TwipsRect box;
    Art art = Art::None;
    bool shown = true;
    bool bordered = false;
};

struct ButtonDesign {
    platform::TwipsRect box;
    QString text;
    platform::FontSpec font;
    std::optional<std::uint32_t> face;  // none: the platform's button face
    bool shown = true;
};

// An element of a game screen by its design name (explained beside round::Board) and, for a group, its
// index. The values follow the rows of the element table in GameScreen.cpp, which is also the order the
// elements are created in.
enum class Element { Deme, Deme2, Youso, Katip, Watasi, Gourei, Ten, Endme, Go, Teisi, Teisi2, Command1, Command2 };
struct ElementRef {
    Element element;
    int index = 0;
    friend bool operator==(const ElementRef&, const ElementRef&) = default;
};

struct GameDesign {
    Level level;
    QString caption;
    int widthTwips;
    int heightTwips;
    std::uint32_t background;

    PictureDesign deme;
    PictureDesign deme2;
    std::array<PictureDesign, kSlotCount> youso;
    PictureDesign katip;
    LabelDesign gourei0;
    std::array<std::optional<LabelDesign>, kTenCount> ten;  // absent members have no label
    ButtonDesign go;
    ButtonDesign teisi;
    ButtonDesign teisi2;
    ButtonDesign command1;
    ButtonDesign command2;
    QString text1;
    QString text2;

    std::optional<PictureDesign> watasi;  // the Strongest screen's ending elements
    std::vector<LabelDesign> endme;

    std::vector<ElementRef> stacking;  // labels and pictures, topmost first; buttons lie above them all
    std::vector<ElementRef> tabOrder;
    ElementRef focus;
};

const GameDesign& gameDesign(Level level);

}  // namespace game::screens
