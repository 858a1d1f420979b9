// Drawing of the interface, after the cameras, through the renderer's overlay pass.
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/ui/draw_context.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
// The interface draws after the cameras and any other overlay of lower order.
constexpr int kOverlayOrder = 100;

PixelRect toPixels(const Rect& world, float screenHeight) {
    const int x0 = static_cast<int>(std::lround(world.xMin()));
    const int x1 = static_cast<int>(std::lround(world.xMax()));
    const int y0 = static_cast<int>(std::lround(screenHeight - world.yMax()));
    const int y1 = static_cast<int>(std::lround(screenHeight - world.yMin()));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Where a local rectangle of a graphic lands on screen: an upright rectangle around its
// centre, turned by the object's rotation and mirrored by a negative scale.
struct Placement {
    ScreenRect dest;
    DrawOptions options;
};
Placement place(Graphic& g, const Rect& local, const UIDrawContext& ctx) {
    const Transform& t = g.transform();
    const Vec2 scale = t.lossyScale();
    const Vec2 centre = t.transformPoint({local.center(), 0}).xy();
    const float w = std::fabs(local.width * scale.x), h = std::fabs(local.height * scale.y);
    Placement p;
    p.dest = {centre.x - w * 0.5f, ctx.screenHeight - centre.y - h * 0.5f, w, h};
    p.options.tint = g.drawColor();
    p.options.clip = ctx.clip;
    p.options.flipX = scale.x < 0;
    p.options.angleDegrees = -t.worldRotationZ();  // world turns count anticlockwise, y up
    p.options.rotationCenter = {w * 0.5f, h * 0.5f};
    return p;
}
}  // namespace

void Image::draw(UIDrawContext& ctx) {
    Placement p = place(*this, drawRectLocal(), ctx);
    if (p.dest.w <= 0 || p.dest.h <= 0) return;
    if (sprite)
        ctx.renderer.drawSprite(*sprite, p.dest, p.options);
    else if (p.options.angleDegrees == 0)
        ctx.renderer.fillRect(p.dest, p.options.tint, ctx.clip);
    else {
        // A turned plain rectangle: a one-pixel white texture stretched and turned.
        static const Texture white(1, 1, {packArgb(255, 255, 255)});
        ctx.renderer.drawTexture(white, p.dest, p.options);
    }
}

void Text::draw(UIDrawContext& ctx) {
    const std::string& shown = shownText();
    if (shown.empty()) return;
    RectTransform& rt = rectTransform();
    const Vec2 scale = transform().lossyScale();
    const Rect local = rt.rect();
    const int pixels = static_cast<int>(std::lround(fontSize * std::fabs(scale.y)));
    const int wrapWidth = wrap ? static_cast<int>(std::floor(local.width * std::fabs(scale.x))) : 0;
    const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
    if (!texture_ || renderedText_ != shown || renderedFont_ != font || renderedPixels_ != pixels ||
        renderedWrap_ != wrapWidth || renderedColumn_ != column) {
        texture_ = ctx.fonts.render(font, pixels, shown, wrapWidth, column);
        renderedText_ = shown;
        renderedFont_ = font;
        renderedPixels_ = pixels;
        renderedWrap_ = wrapWidth;
        renderedColumn_ = column;
    }
    if (!texture_) return;
    Placement box = place(*this, local, ctx);
    const float tw = static_cast<float>(texture_->width()),
                th = static_cast<float>(texture_->height());
    ScreenRect dest{box.dest.x + (box.dest.w - tw) * 0.5f * column,
                    box.dest.y + (box.dest.h - th) * 0.5f * row, tw, th};
    dest.x = std::round(dest.x);  // whole pixels keep the letters crisp
    dest.y = std::round(dest.y);
    box.options.rotationCenter = {box.dest.x + box.dest.w * 0.5f - dest.x,
                                  box.dest.y + box.dest.h * 0.5f - dest.y};
    ctx.renderer.drawTexture(*texture_, dest, box.options);
}

void UISystem::connectRenderer() {
    Renderer* r = runtime_.service<Renderer>();
    if (!r) return;
    screen_ = r->outputSize();
    if (rendererConnected_) return;
    rendererConnected_ = true;
    // The renderer may outlive this service: the drawer checks that it still exists.
    std::weak_ptr<bool> alive = alive_;
    r->addOverlayDrawer(
        [this, alive](Renderer&) {
            if (!alive.expired()) draw();
        },
        kOverlayOrder);
}

void UISystem::draw() {
    Renderer* r = runtime_.service<Renderer>();
    if (!r) return;
    collectItems();
    UIDrawContext ctx{*r, *fonts_, screen_.y, {}};
    for (const Item& item : items_) {
        if (!item.graphic->isActiveAndEnabled()) continue;  // hidden by an earlier drawer
        ctx.clip =
            item.clipped ? std::optional<PixelRect>(toPixels(item.clip, screen_.y)) : std::nullopt;
        if (ctx.clip && ctx.clip->empty()) continue;
        item.graphic->draw(ctx);
    }
}

}  // namespace engine
