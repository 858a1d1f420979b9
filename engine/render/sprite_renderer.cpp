#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"

namespace engine {

namespace detail {
void linkSpriteRenderer() {}  // see renderer.cpp
}  // namespace detail

void SpriteRenderer::describeFields(TypeBuilder<SpriteRenderer>& t) {
    // The loader writes the fields before the object joins the scene, so before any cull grid
    // tracks it: no setter needs to run.
    t.field("sprite", &SpriteRenderer::sprite_,
            "content path: a .png, a sprite file, or \"sheet.json#name\"");
    t.field("color", &SpriteRenderer::color,
            "colour and alpha; alpha at or below 0 draws nothing, at or above 1 is opaque");
    t.field("sortingOrder", &SpriteRenderer::sortingOrder, "higher orders draw on top");
    t.field("flipX", &SpriteRenderer::flipX_, "mirror the picture left to right");
    t.field("flipY", &SpriteRenderer::flipY_, "mirror the picture top to bottom");
}

static Registration<SpriteRenderer> spriteRendererReg("SpriteRenderer",
                                                      "Draws a sprite at the object's transform",
                                                      SpriteRenderer::describeFields);

namespace {
// True when two pictures give the renderer the same box (what place() reads of them): the
// frames of an animation usually do, and the cull grid then has nothing to look at again.
bool sameBox(const Sprite* a, const Sprite* b) {
    if (!a || !b) return a == b;
    return (a->texture() != nullptr) == (b->texture() != nullptr) && a->rect().w == b->rect().w &&
           a->rect().h == b->rect().h && a->pixelsPerUnit() == b->pixelsPerUnit() &&
           a->pivot() == b->pivot();
}
}  // namespace

void SpriteRenderer::setSprite(std::shared_ptr<Sprite> sprite) {
    if (sprite == sprite_) return;
    const bool boxMayMove = !sameBox(sprite_.get(), sprite.get());
    sprite_ = std::move(sprite);
    if (boxMayMove) boundsChanged();
}

void SpriteRenderer::setFlipX(bool on) {
    if (on == flipX_) return;
    flipX_ = on;
    boundsChanged();
}

void SpriteRenderer::setFlipY(bool on) {
    if (on == flipY_) return;
    flipY_ = on;
    boundsChanged();
}

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// The sprite's placement this frame: its unturned world box and how it is mirrored and turned.
struct Placement {
    Vec2 position;    // the pivot, world
    float left, top;  // unturned box, world
    float width, height;
    float pivotX, pivotY;  // pivot as fractions of the box from its bottom-left, after mirroring
    bool mirrorX, mirrorY;
    float rotation;  // degrees counter-clockwise
};

// Where an unturned placement lands on the screen of a view.
ScreenRect screenRect(const Placement& p, const CameraView& view) {
    const Vec2 topLeft = view.worldToScreen({p.left, p.top});
    return {topLeft.x, topLeft.y, p.width * view.pixelsPerUnit, p.height * view.pixelsPerUnit};
}

bool place(const SpriteRenderer& r, Placement& p) {
    const Sprite* s = r.sprite().get();
    if (!s || !s->texture() || s->rect().empty()) return false;
    const Transform& t = r.transform();
    const Vec2 scale = t.lossyScale();
    const Vec2 size = s->worldSize();
    p.position = t.position().xy();
    p.width = size.x * std::fabs(scale.x);
    p.height = size.y * std::fabs(scale.y);
    p.mirrorX = (scale.x < 0) != r.flipX();
    p.mirrorY = (scale.y < 0) != r.flipY();
    p.pivotX = p.mirrorX ? 1 - s->pivot().x : s->pivot().x;
    p.pivotY = p.mirrorY ? 1 - s->pivot().y : s->pivot().y;
    p.left = p.position.x - p.pivotX * p.width;
    p.top = p.position.y + (1 - p.pivotY) * p.height;
    p.rotation = t.worldRotationZ();
    return p.width > 0 && p.height > 0;
}
}  // namespace

bool SpriteRenderer::worldBounds(Vec2& lo, Vec2& hi) const {
    Placement p;
    if (!place(*this, p)) return false;
    lo = {p.left, p.top - p.height};
    hi = {p.left + p.width, p.top};
    if (std::fabs(p.rotation) > 1e-4f) {
        // Turned: the box around the four turned corners.
        const float c = std::cos(p.rotation * kDegToRad), sn = std::sin(p.rotation * kDegToRad);
        const Vec2 corners[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
        lo = {1e30f, 1e30f};
        hi = {-1e30f, -1e30f};
        for (Vec2 k : corners) {
            const Vec2 d = k - p.position;
            const Vec2 w{p.position.x + d.x * c - d.y * sn, p.position.y + d.x * sn + d.y * c};
            lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
            hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
        }
    }
    return true;
}

CullBox SpriteRenderer::cullBox() const {
    CullBox b;
    if (worldBounds(b.lo, b.hi)) b.kind = CullBox::Kind::Box;
    return b;
}

bool SpriteRenderer::visibleIn(const CameraView& view) const {
    if (!modulationOf(color).visible) return false;
    Vec2 lo, hi;
    return worldBounds(lo, hi) && view.overlaps(lo, hi);
}

bool SpriteRenderer::coversOpaquely(const CameraView& view, const PixelRect& area) const {
    // Untinted, unturned and opaque in every texel: the rasteriser then copies each texel
    // as it is. A pixel of margin on every side keeps the rounding of the edges out of it.
    if (color.r < 1 || color.g < 1 || color.b < 1 || color.a < 1) return false;
    Placement p;
    if (!place(*this, p) || std::fabs(p.rotation) > 1e-4f) return false;
    const ScreenRect r = screenRect(p, view);
    return r.x <= area.x - 1 && r.y <= area.y - 1 && r.x + r.w >= area.x + area.w + 1 &&
           r.y + r.h >= area.y + area.h + 1 && sprite_->texture()->opaqueIn(sprite_->rect());
}

void SpriteRenderer::draw(Renderer& renderer, const CameraView& view) {
    Placement p;
    if (!place(*this, p)) return;
    const ScreenRect dest = screenRect(p, view);
    DrawOptions o;
    o.tint = color;
    o.flipX = p.mirrorX;
    o.flipY = p.mirrorY;
    if (std::fabs(p.rotation) > 1e-4f) {
        o.angleDegrees = -p.rotation;  // screen y points down
        o.rotationCenter = {p.pivotX * dest.w, (1 - p.pivotY) * dest.h};
    }
    renderer.drawTexture(*sprite_->texture(), sprite_->rect(), dest, o);
}

}  // namespace engine
