// The root of an interface tree. A canvas lays out the UI rectangles below it for a reference
// resolution and scales the result to the screen.
//
// Scaling: the scale factor blends the width ratio (screen width / reference width) and the
// height ratio in log space by `matchWidthOrHeight` (0: width only, the default; 1: height
// only), so a 1920-wide layout fills any window width at 0. The canvas rectangle is the
// screen in canvas units (screen size / scale factor): with match 0 it is always 1920 wide and
// its height follows the screen's shape; with match 1 it is 1080 high and its width follows.
//
// Render mode: screen-space overlay. The canvas is drawn over every camera, and its world
// space is window pixels with the origin at the bottom-left and y up: the canvas object is
// placed at the screen centre with a local scale equal to the scale factor, so one canvas unit
// is scaleFactor pixels. A canvas below another canvas is an ordinary rectangle of it.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class RectTransform;

class Canvas : public Component {
  public:
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0;  // 0 matches the width, 1 the height
    int sortingOrder = 0;          // canvases with a higher order draw on top

    /// Pixels per canvas unit for the current screen.
    float scaleFactor() const;
    /// The canvas rectangle in canvas units (the screen divided by the scale factor).
    Vec2 size() const;
    /// The screen size in pixels this canvas lays out for.
    Vec2 screenSize() const;
    /// True if no canvas sits above this one (it owns the screen mapping).
    bool isRoot() const;
    /// Places the canvas object on the screen and sizes its rectangle (root canvases only).
    void applyLayout();
    /// The canvas's own rectangle (added with the canvas if missing).
    RectTransform& rectTransform();

    void onCreated() override;
};

}  // namespace engine
