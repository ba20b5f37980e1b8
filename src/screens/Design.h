#pragma once
// A game screen's design as data: the window and every element in the state the screen opens in.
// The three levels' screens differ only in these tables.

#include "game/Types.h"
#include "platform/Fonts.h"
#include "platform/Label.h"
#include "platform/Units.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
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
    bool press = false;  // acts as a mouse button goes down (a PressButton), not on a click
};

// An element of a game screen by its design name (explained beside round::Board) and, for a group, its
// index.
enum class Element { Deme, Deme2, Youso, Katip, Watasi, Gourei, Ten, Endme, Go, Teisi, Teisi2, Command1, Command2 };
struct ElementRef {
    Element element;
    int index = 0;
    friend bool operator==(const ElementRef&, const ElementRef&) = default;
};

// One element of a screen: which it is and how it looks, by its kind.
struct ElementDesign {
    ElementRef ref;
    std::variant<PictureDesign, LabelDesign, ButtonDesign> look;
};

struct GameDesign {
    Level level;
    QString caption;
    int widthTwips;
    int heightTwips;
    std::uint32_t background;

    // Every element, in the order the screen makes them (the order assistive technology reads them in);
    // the buttons are raised above the rest in this order too.
    std::vector<ElementDesign> elements;
    QString text1;
    QString text2;

    std::vector<ElementRef> stacking;  // labels and pictures, topmost first; buttons lie above them all
    std::vector<ElementRef> tabOrder;
    ElementRef focus;

    // The design of an element by its kind; none where the screen has no such element or it is another kind.
    const PictureDesign* picture(ElementRef ref) const { return find<PictureDesign>(ref); }
    const LabelDesign* label(ElementRef ref) const { return find<LabelDesign>(ref); }
    const ButtonDesign* button(ElementRef ref) const { return find<ButtonDesign>(ref); }

private:
    template <typename Look>
    const Look* find(ElementRef ref) const
    {
        for (const ElementDesign& e : elements)
            if (e.ref == ref) return std::get_if<Look>(&e.look);
        return nullptr;
    }
};

const GameDesign& gameDesign(Level level);

}  // namespace game::screens
