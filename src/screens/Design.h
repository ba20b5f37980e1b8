#pragma once
// A game screen's design as data: the window and every element in the state the screen opens in.
// The three levels' screens differ only in these tables.

#include "game/Types.h"
#include "platform/Fonts.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/PressButton.h"
#include "platform/PushButton.h"
#include "platform/Units.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <type_traits>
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
};

// An element of a game screen by its design name (explained beside round::Board) and, for a group, its
// index.
enum class Element { Deme, Deme2, Youso, Katip, Watasi, Gourei, Ten, Endme, Go, Teisi, Teisi2, Command1, Command2 };
struct ElementRef {
    Element element;
    int index = 0;
    friend bool operator==(const ElementRef&, const ElementRef&) = default;
};

// Which kind each element is: the look its design row holds and the widget the screen makes of it. A row
// of another look, or a widget bound where another kind belongs, does not build.
template <Element E>
struct ElementKind;
template <typename L, typename W>
struct Kind {
    using Look = L;
    using Widget = W;
};
using PictureKind = Kind<PictureDesign, platform::PictureBox>;
using LabelKind = Kind<LabelDesign, platform::Label>;
using PushKind = Kind<ButtonDesign, platform::PushButton>;
using PressKind = Kind<ButtonDesign, platform::PressButton>;  // acts as a mouse button goes down, not on a click
// clang-format off
template <> struct ElementKind<Element::Deme> : PictureKind {};
template <> struct ElementKind<Element::Deme2> : PictureKind {};
template <> struct ElementKind<Element::Youso> : PictureKind {};
template <> struct ElementKind<Element::Katip> : PictureKind {};
template <> struct ElementKind<Element::Watasi> : PictureKind {};
template <> struct ElementKind<Element::Gourei> : LabelKind {};
template <> struct ElementKind<Element::Ten> : LabelKind {};
template <> struct ElementKind<Element::Endme> : LabelKind {};
template <> struct ElementKind<Element::Go> : PushKind {};
template <> struct ElementKind<Element::Teisi> : PressKind {};
template <> struct ElementKind<Element::Teisi2> : PressKind {};
template <> struct ElementKind<Element::Command1> : PushKind {};
template <> struct ElementKind<Element::Command2> : PushKind {};
// clang-format on

// One element of a screen: which it is, in its type, and how it looks.
template <Element E>
struct ElementRow {
    using Kind = ElementKind<E>;
    static constexpr Element element = E;
    int index = 0;
    typename Kind::Look look;
    ElementRef ref() const { return {E, index}; }
};
using ElementDesign = std::variant<ElementRow<Element::Deme>, ElementRow<Element::Deme2>, ElementRow<Element::Youso>,
                                   ElementRow<Element::Katip>, ElementRow<Element::Watasi>, ElementRow<Element::Gourei>,
                                   ElementRow<Element::Ten>, ElementRow<Element::Endme>, ElementRow<Element::Go>,
                                   ElementRow<Element::Teisi>, ElementRow<Element::Teisi2>,
                                   ElementRow<Element::Command1>, ElementRow<Element::Command2>>;

inline ElementRef refOf(const ElementDesign& row)
{
    return std::visit([](const auto& r) { return r.ref(); }, row);
}

// The row's look if it is a `Look`, else none.
template <typename Look>
const Look* lookOf(const ElementDesign& row)
{
    return std::visit(
        [](const auto& r) -> const Look* {
            if constexpr (std::is_same_v<typename std::decay_t<decltype(r)>::Kind::Look, Look>)
                return &r.look;
            else
                return nullptr;
        },
        row);
}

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
            if (refOf(e) == ref) return lookOf<Look>(e);
        return nullptr;
    }
};

const GameDesign& gameDesign(Level level);

}  // namespace game::screens
