#include "engine/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/follow_camera.h"
#include "engine/render/render_device.h"
#include "engine/render/renderable.h"
#include "engine/render/sprite.h"

namespace engine {

namespace detail {
// Defined beside the component registrations that nothing else in the renderer calls, so a
// program that links the renderer also links those registrations.
void linkSpriteRenderer();
void linkTilemap();
}  // namespace detail

Renderer::Renderer(Runtime& runtime, const Options& options)
    : runtime_(runtime), options_(options) {}

std::unique_ptr<Renderer> Renderer::create(Runtime& runtime, const Options& options,
                                           std::string& error) {
    if (options.width <= 0 || options.height <= 0 || options.width > 16384 ||
        options.height > 16384) {
        error = "renderer: frame size " + std::to_string(options.width) + "x" +
                std::to_string(options.height) + " is out of range (1..16384)";
        return nullptr;
    }
    detail::linkSpriteRenderer();
    detail::linkTilemap();
    std::unique_ptr<Renderer> r(new Renderer(runtime, options));
    if (!r->init(error)) return nullptr;
    return r;
}

bool Renderer::init(std::string& error) {
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32,
                                            SDL_PIXELFORMAT_ARGB8888);
    if (!frame_) {
        error = std::string("renderer: cannot make the frame: ") + SDL_GetError();
        return false;
    }
    SDL_Renderer* soft = SDL_CreateSoftwareRenderer(frame_);
    if (!soft) {
        error = std::string("renderer: cannot make the software renderer: ") + SDL_GetError();
        return false;
    }
    device_ = std::make_shared<RenderDevice>(soft);
    cameraClip_ = {0, 0, options_.width, options_.height};
    SDL_SetRenderDrawColor(soft, 0, 0, 0, 255);
    SDL_RenderClear(soft);
    if (!options_.window) return true;

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("renderer: no video: ") + SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options_.width, options_.height, flags);
    if (!window_) {
        error = std::string("renderer: cannot open a window: ") + SDL_GetError();
        return false;
    }
    windowRenderer_ =
        SDL_CreateRenderer(window_, -1, options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!windowRenderer_) windowRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!windowRenderer_) {
        error = std::string("renderer: cannot draw to the window: ") + SDL_GetError();
        return false;
    }
    windowTexture_ =
        SDL_CreateTexture(windowRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          options_.width, options_.height);
    if (!windowTexture_) {
        error = std::string("renderer: cannot make the window's frame: ") + SDL_GetError();
        return false;
    }
    SDL_SetTextureScaleMode(windowTexture_, SDL_ScaleModeNearest);
    return true;
}

Renderer::~Renderer() {
    // Textures still alive see the device gone and leave their copies to SDL.
    SDL_Renderer* soft = device_ ? device_->renderer : nullptr;
    device_.reset();
    if (soft) SDL_DestroyRenderer(soft);
    if (frame_) SDL_FreeSurface(frame_);
    if (windowTexture_) SDL_DestroyTexture(windowTexture_);
    if (windowRenderer_) SDL_DestroyRenderer(windowRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// ---- window ----------------------------------------------------------------------------------

void Renderer::setFullscreen(bool on) {
    if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Renderer::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

PixelRect Renderer::letterbox() const {
    if (!windowRenderer_) return {0, 0, options_.width, options_.height};
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(windowRenderer_, &ow, &oh);
    if (ow <= 0 || oh <= 0) return {0, 0, options_.width, options_.height};
    return fitInside(ow, oh, options_.width, options_.height);
}

PixelRect Renderer::fitInside(int outerWidth, int outerHeight, int frameWidth, int frameHeight) {
    const double scale =
        std::min(double(outerWidth) / frameWidth, double(outerHeight) / frameHeight);
    const int w = std::max(1, int(std::lround(frameWidth * scale)));
    const int h = std::max(1, int(std::lround(frameHeight * scale)));
    return {(outerWidth - w) / 2, (outerHeight - h) / 2, w, h};
}

Vec2 Renderer::windowToScreen(Vec2 p) const {
    if (!window_) return p;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(windowRenderer_, &ow, &oh);
    // Pointer events come in window points; high-density displays have more pixels.
    if (ww > 0 && wh > 0) p = {p.x * ow / ww, p.y * oh / wh};
    const PixelRect lb = letterbox();
    return {(p.x - lb.x) * options_.width / float(lb.w),
            (p.y - lb.y) * options_.height / float(lb.h)};
}

void Renderer::present() {
    if (!windowRenderer_) return;
    flush();
    SDL_UpdateTexture(windowTexture_, nullptr, frame_->pixels, frame_->pitch);
    SDL_SetRenderDrawColor(windowRenderer_, 0, 0, 0, 255);
    SDL_RenderClear(windowRenderer_);
    const PixelRect lb = letterbox();
    const SDL_Rect dest{lb.x, lb.y, lb.w, lb.h};
    SDL_RenderCopy(windowRenderer_, windowTexture_, nullptr, &dest);
    SDL_RenderPresent(windowRenderer_);
}

// ---- the frame ---------------------------------------------------------------------------------

void Renderer::flush() {
    SDL_RenderFlush(device_->renderer);
}

void Renderer::onLateFrame() {
    const float dt = runtime_.time().deltaTime();
    const Vec2 screen = outputSize();
    runtime_.visitObjects([&](GameObject& o) {
        for (auto& c : o.components()) {
            auto* f = dynamic_cast<FollowCamera*>(c.get());
            if (!f || !f->enabled()) continue;
            const Camera* cam = o.getComponent<Camera>();
            const Vec2 half = cam ? cam->view(screen).halfExtents : Vec2{};
            f->step(dt, half);
        }
        return true;
    });
}

void Renderer::onDraw() {
    drawFrame();
    present();
}

void Renderer::drawFrame() {
    stats_ = {};
    cameras_.clear();
    renderables_.clear();
    lights_.clear();
    sceneLights_.clear();
    bloomVolume_ = nullptr;
    int index = 0;
    runtime_.visitObjects([&](GameObject& o) {
        for (auto& c : o.components()) {
            if (!c->enabled()) continue;
            Component* comp = c.get();
            if (auto* r = dynamic_cast<Renderable*>(comp)) {
                renderables_.push_back({r, r->drawOrder(), r->transform().position().z, index++});
            } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
                cameras_.push_back({cam, index++});
            } else if (auto* l = dynamic_cast<Light2D*>(comp)) {
                lights_.push_back(l);
            } else if (auto* s = dynamic_cast<SceneLight*>(comp)) {
                sceneLights_.push_back(s);
            } else if (auto* b = dynamic_cast<BloomVolume*>(comp)) {
                if (!bloomVolume_) bloomVolume_ = b;
            }
        }
        return true;
    });
    std::sort(cameras_.begin(), cameras_.end(), [](const auto& a, const auto& b) {
        if (a.first->depth != b.first->depth) return a.first->depth < b.first->depth;
        return a.second < b.second;
    });

    SDL_Renderer* r = device_->renderer;
    cameraClip_ = {0, 0, options_.width, options_.height};
    setClip(cameraClip_);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderFillRect(r, nullptr);

    for (auto& [camera, i] : cameras_) drawCamera(*camera);
    cameraClip_ = {0, 0, options_.width, options_.height};

    // Drawers added or removed by a drawer take effect after the walk.
    drawingOverlays_ = true;
    for (Overlay& o : overlays_)
        if (!o.removed) o.draw(*this);
    drawingOverlays_ = false;
    std::erase_if(overlays_, [](const Overlay& o) { return o.removed; });
    if (!addedOverlays_.empty()) {
        for (Overlay& o : addedOverlays_) overlays_.push_back(std::move(o));
        addedOverlays_.clear();
        sortOverlays();
    }

    if (bloomVolume_ && bloomVolume_->intensity > 0) {
        flush();
        bloom_.apply(static_cast<Argb*>(frame_->pixels), options_.width, options_.height,
                     frame_->pitch / 4, *bloomVolume_);
    }
    flush();
    ++framesDrawn_;
}

void Renderer::drawCamera(Camera& camera) {
    const CameraView view = camera.view(outputSize());
    if (!view.valid()) return;
    ++stats_.cameras;
    cameraClip_ = view.viewport;
    setClip(cameraClip_);
    if (camera.clearBackground) {
        SDL_Renderer* r = device_->renderer;
        const Color bg = camera.backgroundColor;
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, channelByte(bg.r), channelByte(bg.g), channelByte(bg.b), 255);
        const SDL_Rect rect{view.viewport.x, view.viewport.y, view.viewport.w, view.viewport.h};
        SDL_RenderFillRect(r, &rect);
    }
    drawList_.clear();
    for (const Drawn& d : renderables_)
        if (camera.drawsLayer(d.item->gameObject().layer) && d.item->visibleIn(view))
            drawList_.push_back(d);
    std::sort(drawList_.begin(), drawList_.end(), [](const Drawn& a, const Drawn& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;  // farther first
        return a.index < b.index;
    });
    for (const Drawn& d : drawList_) {
        d.item->draw(*this, view);
        ++stats_.renderables;
    }
    if (!lights_.empty() || !sceneLights_.empty()) {
        flush();
        lighting_.apply(static_cast<Argb*>(frame_->pixels), frame_->pitch / 4, view, lights_,
                        sceneLights_);
    }
}

// ---- drawing -----------------------------------------------------------------------------------

void Renderer::setClip(const PixelRect& clip) {
    if (clip == currentClip_) return;
    currentClip_ = clip;
    const SDL_Rect rect{clip.x, clip.y, clip.w, clip.h};
    SDL_RenderSetClipRect(device_->renderer, &rect);
}

PixelRect Renderer::effectiveClip(const std::optional<PixelRect>& clip) const {
    PixelRect c = cameraClip_.intersect({0, 0, options_.width, options_.height});
    if (clip) c = c.intersect(*clip);
    return c;
}

void Renderer::drawTexture(const Texture& texture, const PixelRect& source, const ScreenRect& dest,
                           const DrawOptions& o) {
    const Modulation m = modulationOf(o.tint);
    if (!m.visible) return;
    const PixelRect src = source.intersect({0, 0, texture.width(), texture.height()});
    if (src.empty()) return;
    // Whole-pixel edges, rounded each on its own, so touching rectangles stay touching.
    const int x0 = static_cast<int>(std::lround(dest.x)),
              y0 = static_cast<int>(std::lround(dest.y));
    const int x1 = static_cast<int>(std::lround(dest.x + dest.w));
    const int y1 = static_cast<int>(std::lround(dest.y + dest.h));
    if (x1 <= x0 || y1 <= y0) return;
    const PixelRect clip = effectiveClip(o.clip);
    if (clip.empty()) return;
    const bool turned = o.angleDegrees != 0;
    if (!turned && PixelRect{x0, y0, x1 - x0, y1 - y0}.intersect(clip).empty()) return;
    SDL_Texture* t = texture.deviceTexture(device_);
    if (!t) return;
    setClip(clip);
    SDL_SetTextureColorMod(t, m.r, m.g, m.b);
    SDL_SetTextureAlphaMod(t, m.a);
    const SDL_Rect s{src.x, src.y, src.w, src.h};
    const SDL_Rect d{x0, y0, x1 - x0, y1 - y0};
    if (!turned && !o.flipX && !o.flipY) {
        SDL_RenderCopy(device_->renderer, t, &s, &d);
    } else {
        const int flip = (o.flipX ? SDL_FLIP_HORIZONTAL : 0) | (o.flipY ? SDL_FLIP_VERTICAL : 0);
        const SDL_Point center{static_cast<int>(std::lround(o.rotationCenter.x)),
                               static_cast<int>(std::lround(o.rotationCenter.y))};
        SDL_RenderCopyEx(device_->renderer, t, &s, &d, o.angleDegrees, turned ? &center : nullptr,
                         static_cast<SDL_RendererFlip>(flip));
    }
    ++stats_.drawCalls;
}

void Renderer::drawTexture(const Texture& texture, const ScreenRect& dest, const DrawOptions& o) {
    drawTexture(texture, PixelRect{0, 0, texture.width(), texture.height()}, dest, o);
}

void Renderer::drawSprite(const Sprite& sprite, const ScreenRect& dest, const DrawOptions& o) {
    if (sprite.texture()) drawTexture(*sprite.texture(), sprite.rect(), dest, o);
}

void Renderer::fillRect(const ScreenRect& dest, Color color, std::optional<PixelRect> clipRect) {
    const Modulation m = modulationOf(color);
    if (!m.visible) return;
    const int x0 = static_cast<int>(std::lround(dest.x)),
              y0 = static_cast<int>(std::lround(dest.y));
    const int x1 = static_cast<int>(std::lround(dest.x + dest.w));
    const int y1 = static_cast<int>(std::lround(dest.y + dest.h));
    const PixelRect area = PixelRect{x0, y0, x1 - x0, y1 - y0}.intersect(effectiveClip(clipRect));
    if (area.empty()) return;
    SDL_Renderer* r = device_->renderer;
    setClip(effectiveClip(clipRect));
    SDL_SetRenderDrawBlendMode(r, m.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, m.r, m.g, m.b, m.a);
    const SDL_Rect rect{area.x, area.y, area.w, area.h};
    SDL_RenderFillRect(r, &rect);
}

int Renderer::addOverlayDrawer(std::function<void(Renderer&)> drawer, int order) {
    const int id = nextOverlayId_++;
    if (!drawer) return id;
    if (drawingOverlays_) {
        addedOverlays_.push_back({id, order, std::move(drawer)});
    } else {
        overlays_.push_back({id, order, std::move(drawer)});
        sortOverlays();
    }
    return id;
}

void Renderer::removeOverlayDrawer(int id) {
    std::erase_if(addedOverlays_, [id](const Overlay& o) { return o.id == id; });
    for (Overlay& o : overlays_)
        if (o.id == id) o.removed = true;
    if (!drawingOverlays_) std::erase_if(overlays_, [](const Overlay& o) { return o.removed; });
}

void Renderer::sortOverlays() {
    std::stable_sort(overlays_.begin(), overlays_.end(),
                     [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
}

// ---- reading the frame
// ---------------------------------------------------------------------------

std::shared_ptr<Texture> Renderer::captureScreen() {
    flush();
    auto t = std::make_shared<Texture>(options_.width, options_.height);
    std::vector<Argb>& out = t->mutablePixels();
    const auto* base = static_cast<const unsigned char*>(frame_->pixels);
    for (int y = 0; y < options_.height; ++y) {
        const auto* row = reinterpret_cast<const Argb*>(base + std::size_t(y) * frame_->pitch);
        Argb* dst = &out[std::size_t(y) * options_.width];
        for (int x = 0; x < options_.width; ++x) dst[x] = row[x] | 0xFF000000u;  // opaque
    }
    t->markChanged();
    return t;
}

void Renderer::requestCapture(std::function<void(std::shared_ptr<Texture>)> callback) {
    if (callback) captureRequests_.push_back(std::move(callback));
}

void Renderer::onEndOfFrame() {
    if (captureRequests_.empty()) return;
    auto requests = std::move(captureRequests_);
    captureRequests_.clear();
    auto texture = captureScreen();
    for (auto& cb : requests) cb(texture);
}

bool Renderer::saveScreenshot(const std::filesystem::path& file, std::string& error) {
    if (framesDrawn_ == 0) {
        error = file.string() + ": no frame has been drawn yet";
        return false;
    }
    return captureScreen()->savePng(file, error);
}

Argb Renderer::pixelAt(int x, int y) {
    if (x < 0 || y < 0 || x >= options_.width || y >= options_.height) return 0;
    flush();
    const auto* base = static_cast<const unsigned char*>(frame_->pixels);
    return reinterpret_cast<const Argb*>(base + std::size_t(y) * frame_->pitch)[x];
}

}  // namespace engine
