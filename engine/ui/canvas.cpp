/*
 * Maps a canvas from its reference resolution to the screen. scaleFactor and size derive their
 * results from screenSize on each call, and applyLayout writes them into the rectangle and
 * transform of a root canvas. Nothing is cached, so applyLayout has to run again after the screen
 * or the settings change.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/ui/link.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

static Registration<Canvas> canvasRegistration(
    "Canvas",
    "Root of an interface tree, laid out for a reference resolution and scaled to the screen",
    [](auto& t) {
        t.field("referenceResolution", &Canvas::referenceResolution,
                "the screen size the layout is designed for");
        t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight,
                "0 scales with the screen width, 1 with its height, between blends the two");
        t.field("sortingOrder", &Canvas::sortingOrder, "canvases with a higher order draw on top");
    });
void ui_link::canvas() {}

Vec2 Canvas::screenSize() const {
    if (auto* ui = runtime().service<UISystem>()) return ui->screenSize();
    return referenceResolution;
}

float Canvas::scaleFactor() const {
    Vec2 screen = screenSize();
    // Sizes of zero or less have no usable ratio or logarithm; a factor of 1 also keeps size()
    // from dividing by zero.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1;
    // Blending in log space keeps a half-way match symmetric (x2 wider and x2 lower cancel).
    float lw = std::log2(screen.x / referenceResolution.x);
    // For a 1920x1080 reference on a 3840x540 screen the logs are 1 and -1: match 0 gives 2, match
    // 1 gives 0.5 and match 0.5 gives 1.
    float lh = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size() const {
    float s = scaleFactor();
    Vec2 screen = screenSize();
    return {screen.x / s, screen.y / s};
}

bool Canvas::isRoot() const {
    for (GameObject* o = gameObject().parent(); o; o = o->parent())
        if (o->getComponent<Canvas>()) return false;
    return true;
}

RectTransform& Canvas::rectTransform() {
    if (auto* rt = gameObject().getComponent<RectTransform>()) return *rt;
    auto* rt = gameObject().addComponent<RectTransform>();
    Registry::stamp(*rt, Registry::instance().find("RectTransform"));
    return *rt;
}

void Canvas::onCreated() {
    rectTransform();
}

void Canvas::applyLayout() {
    if (!isRoot()) return;
    RectTransform& rt = rectTransform();
    Vec2 s = size();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {0, 0};
    rt.sizeDelta = s;
    float k = scaleFactor();
    Transform& t = transform();
    // Dividing by the parent's scale cancels it: a factor of 3 under a parent scale of 2 gives a
    // local scale of 1.5. A zero parent scale cannot be cancelled, so the plain factor is used.
    Vec2 screen = screenSize();
    // The canvas owns the screen mapping whatever its parent does.
    Vec2 parentScale = t.parent() ? t.parent()->lossyScale() : Vec2{1, 1};
    t.setLocalEulerAngles({0, 0, 0});
    t.setLocalScale({parentScale.x != 0 ? k / parentScale.x : k,
                     parentScale.y != 0 ? k / parentScale.y : k, 1});
    // With the pivot in the middle, the centre of the screen puts the rectangle's bottom-left
    // corner at the origin: on 1920x1080 the object sits at (960, 540). The depth is kept.
    t.setPosition({screen.x * 0.5f, screen.y * 0.5f, t.position().z});
}

}  // namespace engine
