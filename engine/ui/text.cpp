/*
 * Connects the text label to scene data and decides which words it shows. The registration exposes
 * its fields, and the codec converts an alignment to and from its name through one shared table.
 * shownText() picks between the keyed string and the literal text each time it is called, so a
 * change of language needs no call on the label.
 */
#include "engine/ui/text.h"

#include "engine/core/runtime.h"
#include "engine/ui/link.h"
#include "engine/ui/string_table.h"

namespace engine {

namespace {
// Must stay in the order of TextAlignment, as the codec uses the enum value as the index: 4 is
// middleCenter.
constexpr const char* kAlignmentNames[] = {"upperLeft",  "upperCenter",  "upperRight",
                                           "middleLeft", "middleCenter", "middleRight",
                                           "lowerLeft",  "lowerCenter",  "lowerRight"};
}

static Registration<Text> textRegistration(
    "Text", "A text label in the object's UI rectangle", [](auto& t) {
        t.field("text", &Text::text, "the words, UTF-8; '\\n' starts a new line");
        t.field("key", &Text::key,
                "a key of the strings table (text/strings.json): shown in the current language "
                "instead of text");
        t.field("font", &Text::font, "content path of a pixel font (fonts/pixel_font.json)");
        t.field("fontSize", &Text::fontSize, "letter size in canvas units");
        // color is inherited, so &Text::color is a pointer to a base class member; the cast makes
        // it a member of Text.
        t.field("color", static_cast<Color Text::*>(&Text::color), "colour of the letters");
        t.field(
            "alignment", &Text::alignment,
            "upperLeft, upperCenter, upperRight, middleLeft, middleCenter, middleRight, lowerLeft, "
            "lowerCenter or lowerRight");
        t.field("wrap", &Text::wrap, "wrap long lines at the rectangle's width");
        t.field("raycastTarget", static_cast<bool Text::*>(&Text::raycastTarget),
                "takes pointer hits");
    });
void ui_link::text() {}

const std::string& Text::shownText() {
    if (key.empty()) return text;
    const StringTable* strings = runtime().service<StringTable>();
    // A missing table or key falls back to text, and testing has() first avoids the table's
    // warning.
    return strings && strings->has(key) ? strings->text(key) : text;
}

// Names must match exactly, including case. On failure out keeps its value and ctx.error says what
// was found.
bool FieldCodec<TextAlignment>::read(const Json& j, TextAlignment& out, FieldContext& ctx) {
    if (j.is_string())
        for (int i = 0; i < 9; ++i)
            if (j.get<std::string>() == kAlignmentNames[i]) {
                out = static_cast<TextAlignment>(i);
                return true;
            }
    ctx.error = "expected an alignment (upperLeft ... lowerRight, e.g. \"middleCenter\"), got " +
                describeJson(j);
    return false;
}

Json FieldCodec<TextAlignment>::write(TextAlignment a) {
    // Expects one of the nine enumerators, since the value indexes the table directly.
    return kAlignmentNames[static_cast<int>(a)];
}

}  // namespace engine
