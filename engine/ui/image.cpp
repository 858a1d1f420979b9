/*
 * Registers Image's fields and works out the local rectangle its picture covers, taking the space
 * from the RectTransform and only the shape from the sprite.
 */
#include "engine/ui/image.h"

#include "engine/render/sprite.h"
#include "engine/ui/link.h"

namespace engine {

static Registration<Image> reg(
    "Image", "A sprite (or a plain colour) drawn in the object's UI rectangle", [](auto& t) {
        t.field("sprite", &Image::sprite, "the picture; none fills the rectangle with the colour");
        t.field("color", static_cast<Color Image::*>(&Image::color), "modulates the picture");
        t.field("preserveAspect", &Image::preserveAspect,
                "fit the picture inside the rectangle keeping its shape");
        t.field("raycastTarget", static_cast<bool Image::*>(&Image::raycastTarget),
                "takes pointer hits");
    });
void ui_link::image() {}

Rect Image::drawRectLocal() {
    Rect r = rectTransform().rect();
    if (!preserveAspect || !sprite || sprite->rect().w <= 0 || sprite->rect().h <= 0 ||
        r.width <= 0 || r.height <= 0)
        return r;
    const float aspect =
        static_cast<float>(sprite->rect().w) / static_cast<float>(sprite->rect().h);
    Rect out = r;
    // A 200 by 100 rectangle with a square sprite compares 2 with 1, so the width becomes 100 and
    // x moves by 100 * pivot.x. The pivot thus decides how the spare room is shared: 0.5 centres
    // the picture, 0 keeps it at the left edge.
    if (r.width / r.height > aspect) {
        out.width = r.height * aspect;  // too wide: bars left and right
        out.x = r.x + (r.width - out.width) * rectTransform().pivot.x;
    } else {
        out.height = r.width / aspect;
        out.y = r.y + (r.height - out.height) * rectTransform().pivot.y;
    }
    return out;
}

}  // namespace engine
