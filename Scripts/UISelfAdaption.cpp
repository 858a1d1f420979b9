/*
 * Shifts a canvas's direct children sideways, once, to suit a width other than the reference one.
 * The first frame measures this object's rectangle and sends each child to adaptNarrow below the
 * reference width or to adaptWide otherwise. Both move children away from or towards the centre by
 * the sign of their anchored x; only the narrow path also scales them. Their return value steers
 * the loop: true goes on to the next child, false ends the whole pass.
 */
#include "UISelfAdaption.h"

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

static engine::Registration<UISelfAdaption> uiSelfAdaptionRegistration(
    "UISelfAdaption", "Fits edge-anchored interface groups to the canvas width, once");

namespace {

// Returns null after logging; the callers then skip that object and go on with the others.
engine::RectTransform* rectOf(engine::GameObject& o) {
    auto* r = o.getComponent<engine::RectTransform>();
    if (!r)
        engine::log::error("UISelfAdaption: \"" + o.path() +
                           "\" has no RectTransform; it is left as it is");
    return r;
}

// Only the horizontal anchored position changes; the vertical one stays.
void setX(engine::RectTransform& r, float x) {
    r.anchoredPosition = {x, r.anchoredPosition.y};
}

float screenWidth(engine::Runtime& rt) {
    if (auto* ui = rt.service<engine::UISystem>()) return ui->screenSize().x;
    return engine::UISystem::kDefaultScreen.x;
}

}  // namespace

void UISelfAdaption::onFirstFrame() {
    auto* own = gameObject().getComponent<engine::RectTransform>();
    if (!own) {
        engine::log::error("UISelfAdaption on \"" + gameObject().path() +
                           "\": the object has no RectTransform; nothing is adapted");
        return;
    }
    const float W = own->rect().width;
    const float k = W / kReferenceWidth;
    const bool wide = W >= kReferenceWidth;
    // A canvas can be at least as wide as the reference while the screen's own width differs, so
    // both are checked before the pass is skipped.
    if (wide && screenWidth(runtime()) == kReferenceWidth) return;

    // A copy of the list: the layout never changes the children, but a child's hooks might.
    std::vector<engine::GameObject*> children;
    for (const auto& c : gameObject().children()) children.push_back(c.get());
    for (engine::GameObject* c : children) {
        if (c->name == "BackGround" || c->name == "ScaleAdaption") continue;
        if (!(wide ? adaptWide(*c, W) : adaptNarrow(*c, W, k))) return;
    }
}

// An x of exactly 0 has no side to move to and returns false. Groups handled before it keep their
// changes, but this one is not scaled and later ones are not visited.
bool UISelfAdaption::adaptNarrow(engine::GameObject& c, float W, float k) {
    engine::RectTransform* rc = rectOf(c);
    if (!rc) return true;
    // Here the group's children are shifted one by one and the group keeps its own position; the
    // scaling at the end still applies to the group itself.
    if (c.name == "MidAdaption") {
        for (const auto& gp : c.children()) {
            engine::RectTransform* rg = rectOf(*gp);
            if (!rg) continue;
            float x = rg->anchoredPosition.x;
            const float w = rg->rect().width;
            const float sx = gp->transform.localScale().x;
            if (x > 0) {
                x = x + w * sx * (1 - k) * 0.5f;
                x = x + std::abs(x + 0.5f * w) / (W - kReferenceWidth) * 0.5f;
            } else if (x < 0) {
                x = x - w * sx * (1 - k) * 0.5f;
                x = x - std::abs(x - 0.5f * w) / (W - kReferenceWidth) * 0.5f;
            } else {
                return false;
            }
            setX(*rg, x);
        }
    } else {
        float x = rc->anchoredPosition.x;
        const float w = rc->rect().width;
        const float sx = c.transform.localScale().x;
        if (x > 0) {
            // The first step makes up for the width lost to scaling, the second follows the canvas
            // edge. With a canvas 200 narrower, k = 0.8, x = 300, w = 100 and sx = 1, x becomes
            // 310 and then 210. Around a centred pivot the right edge goes from 350 to 250, moving
            // 100 just as the canvas edge does.
            x = x + w * sx * (1 - k) * 0.5f;
            x = x + (W - kReferenceWidth) * 0.5f;
        } else if (x < 0) {
            x = x - w * sx * (1 - k) * 0.5f;
            x = x - (W - kReferenceWidth) * 0.5f;
        } else {
            return false;
        }
        setX(*rc, x);
    }
    const engine::Vec3 s = c.transform.localScale();
    // Scaling comes last because the shift above needs the width at the scale the child had
    // before.
    c.transform.setLocalScale({s.x * k, s.y * k, 0});
    return true;
}

bool UISelfAdaption::adaptWide(engine::GameObject& c, float W) {
    // At exactly the reference width there is nothing to shift, and the divisions by W -
    // kReferenceWidth below would divide by zero.
    if (W == kReferenceWidth) return true;
    engine::RectTransform* rc = rectOf(c);
    if (!rc) return true;
    if (c.name == "MidAdaption") {
        for (const auto& gp : c.children()) {
            engine::RectTransform* rg = rectOf(*gp);
            if (!rg) continue;
            float x = rg->anchoredPosition.x;
            const float w = rg->rect().width;
            if (x > 0)
                x = x + std::abs(x + 0.5f * w) / (W - kReferenceWidth) * 0.5f;
            else if (x < 0)
                x = x - std::abs(x - 0.5f * w) / (W - kReferenceWidth) * 0.5f;
            else
                return false;
            setX(*rg, x);
        }
        return true;
    }
    // Half of the extra width goes to each side: on a canvas 200 wider, x = 300 becomes 400 and x
    // = -300 becomes -400.
    float x = rc->anchoredPosition.x;
    if (x > 0)
        x = x + (W - kReferenceWidth) * 0.5f;
    else if (x < 0)
        x = x - (W - kReferenceWidth) * 0.5f;
    else
        return false;
    setX(*rc, x);
    return true;
}
