// A text label: UTF-8 text drawn in a UI rectangle in a pixel font (the game's own unless
// `font` names another content path), a size in canvas units, a colour and one of nine
// alignments. The size is met at the nearest whole number of screen pixels per font texel, so
// the letters stay crisp. Long lines wrap at the rectangle's width when `wrap` is on. The
// label is rendered into a texture and kept until its text, font, size or width changes.
// A label that names a `key` shows that string of the strings table in the current language
// (and follows a change of language at once) instead of its `text`. Labels take no pointer
// hits unless raycastTarget is set.
#pragma once

#include <memory>
#include <string>

#include "engine/core/registry.h"
#include "engine/ui/graphic.h"

namespace engine {

class Texture;

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

template <>
struct FieldCodec<TextAlignment> {
    static const char* name() { return "alignment"; }
    static bool read(const Json& j, TextAlignment& out, FieldContext& ctx);
    static Json write(TextAlignment a);
};

class Text : public Graphic {
  public:
    Text() { raycastTarget = false; }

    std::string text;
    std::string key;  // a key of the strings table; empty: `text` is shown as written
    std::string font = "fonts/pixel_font.json";
    float fontSize = 36;  // canvas units
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;

    /// Sets the text shown (a key named in data no longer applies).
    void setText(std::string t) {
        text = std::move(t);
        key.clear();
    }
    /// What the label shows now: its key's string in the current language, else its text.
    const std::string& shownText();

    void draw(UIDrawContext& context) override;

  private:
    std::shared_ptr<Texture> texture_;
    std::string renderedText_, renderedFont_;
    int renderedPixels_ = 0, renderedWrap_ = 0, renderedColumn_ = 0;
};

}  // namespace engine
