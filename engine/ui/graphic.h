// The base of everything the interface draws (images, text): a colour, whether it takes
// pointer hits, and a tint a button sets while it is hovered or pressed.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

struct UIDrawContext;

class Graphic : public Component {
  public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;  // takes pointer hits (hidden parts of a mask excepted)

    /// The multiplier a button applies to the colour (white when untouched); not saved.
    Color tint{1, 1, 1, 1};

    /// The colour drawn: colour times tint.
    Color drawColor() const {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    }
    /// The rectangle of this object (added if missing).
    RectTransform& rectTransform();
    /// Draws into the screen rectangle of the context, clipped by it.
    virtual void draw(UIDrawContext& context) = 0;
};

}  // namespace engine
