#include "engine/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/large_buffer.h"
#include "engine/core/log.h"
#include "engine/core/move_log.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/follow_camera.h"
#include "engine/render/renderable.h"
#include "engine/render/sprite.h"

namespace engine {

namespace {
// The widest and tallest frame drawn: above any screen, and within the texture size that
// renderers take.
constexpr int kMaxFrameSide = 16384;
}  // namespace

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
    if (options.width <= 0 || options.height <= 0 || options.width > kMaxFrameSide ||
        options.height > kMaxFrameSide) {
        error = "renderer: frame size " + std::to_string(options.width) + "x" +
                std::to_string(options.height) + " is out of range (1.." +
                std::to_string(kMaxFrameSide) + ")";
        return nullptr;
    }
    detail::linkSpriteRenderer();
    detail::linkTilemap();
    std::unique_ptr<Renderer> r(new Renderer(runtime, options));
    if (!r->init(error)) return nullptr;
    return r;
}

bool Renderer::init(std::string& error) {
    moves_ = &runtime_.openMoveLog();
    cameraClip_ = {0, 0, options_.width, options_.height};
    if (!options_.window) {
        pixels_ = ownPixels();
        return true;
    }

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("renderer: no video: ") + SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options_.width, options_.height, flags);
    // A game started fullscreen leaves it for a window the size of the frame.
    windowed_ = {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                 options_.width, options_.height};
    if (!window_) {
        error = std::string("renderer: cannot open a window: ") + SDL_GetError();
        return false;
    }
    presenter_ = makeWindowPresenter(window_, options_.present, options_.vsync, options_.width,
                                     options_.height, error);
    if (!presenter_) return false;
    log::info("renderer: the frame goes to the window by " + presenter_->describe());
    // Black until the first frame, wherever the frame lives.
    if (Argb* direct = presenter_->directPixels(options_.width, options_.height)) {
        std::fill(direct, direct + std::size_t(options_.width) * options_.height,
                  packArgb(0, 0, 0));
        pixels_ = direct;
    } else {
        pixels_ = ownPixels();
    }
    return true;
}

Renderer::~Renderer() {
    presenter_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// ---- window ----------------------------------------------------------------------------------

void Renderer::setFullscreen(bool on) {
    if (!window_ || on == fullscreen()) return;
    if (on) {
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    }
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Without a window manager nothing gives the window its old size back: it would stay at
    // the desktop's size, cropped and over-scaled.
    if (!on && windowed_.w > 0 && windowed_.h > 0) {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
}

void Renderer::setWindowIcon(const Texture& icon) {
    if (!window_ || icon.width() <= 0 || icon.height() <= 0) return;
    // The surface borrows the pixels only for the call: SDL copies them into the window.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Argb*>(icon.pixels().data()), icon.width(), icon.height(), 32,
        icon.width() * int(sizeof(Argb)), SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log::warning(std::string("renderer: cannot make the window icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

bool Renderer::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

PixelRect Renderer::letterbox() const {
    int ow = 0, oh = 0;
    if (!presenter_ || !presenter_->outputSize(ow, oh))
        return {0, 0, options_.width, options_.height};
    return letterboxIn(ow, oh);
}

PixelRect Renderer::letterboxIn(int outputWidth, int outputHeight) const {
    return integerScaling_
               ? fitInsideWhole(outputWidth, outputHeight, options_.width, options_.height)
               : fitInside(outputWidth, outputHeight, options_.width, options_.height);
}

PixelRect Renderer::fitInside(int outerWidth, int outerHeight, int frameWidth, int frameHeight) {
    const double scale =
        std::min(double(outerWidth) / frameWidth, double(outerHeight) / frameHeight);
    const int w = std::max(1, int(std::lround(frameWidth * scale)));
    const int h = std::max(1, int(std::lround(frameHeight * scale)));
    return {(outerWidth - w) / 2, (outerHeight - h) / 2, w, h};
}

PixelRect Renderer::fitInsideWhole(int outerWidth, int outerHeight, int frameWidth,
                                   int frameHeight) {
    if (frameWidth <= 0 || frameHeight <= 0) return {0, 0, 0, 0};
    const int scale = std::min(outerWidth / frameWidth, outerHeight / frameHeight);
    if (scale < 1) return fitInside(outerWidth, outerHeight, frameWidth, frameHeight);
    const int w = frameWidth * scale, h = frameHeight * scale;
    return {(outerWidth - w) / 2, (outerHeight - h) / 2, w, h};
}

Vec2 Renderer::windowToScreen(Vec2 p) const {
    if (!window_) return p;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (presenter_) presenter_->outputSize(ow, oh);
    // Pointer events come in window points; high-density displays have more pixels.
    if (ww > 0 && wh > 0 && ow > 0 && oh > 0) p = {p.x * ow / ww, p.y * oh / wh};
    const PixelRect lb = letterbox();
    return {(p.x - lb.x) * options_.width / float(lb.w),
            (p.y - lb.y) * options_.height / float(lb.h)};
}

void Renderer::present() {
    if (!presenter_) return;
    presenter_->present(pixels_, options_.width, options_.height, letterbox());
    // The window's pixels stay the frame until the next draw, unless a resize replaced them.
    if (pixels_ != frame_.data() &&
        presenter_->directPixels(options_.width, options_.height) != pixels_) {
        frame_.clear();  // that frame is lost: it reads black until the next draw
        pixels_ = ownPixels();
    }
}

Argb* Renderer::ownPixels() {
    if (frame_.empty()) {
        resizeLarge(frame_, std::size_t(options_.width) * options_.height);
        std::fill(frame_.begin(), frame_.end(), packArgb(0, 0, 0));
    }
    return frame_.data();
}

// ---- the frame ---------------------------------------------------------------------------------

void Renderer::onLateFrame() {
    if (followVersion_ != runtime_.graphVersion()) {
        followVersion_ = runtime_.graphVersion();
        followCameras_.clear();
        // The visitor captures only `this`, so the std::function needs no allocation.
        runtime_.visitObjects([this](GameObject& o) {
            for (auto& c : o.components())
                if (auto* f = dynamic_cast<FollowCamera*>(c.get())) followCameras_.push_back(f);
            return true;
        });
    }
    // A camera's step may switch another off, but it cannot add or remove one mid-walk.
    for (FollowCamera* f : followCameras_) {
        if (!f->enabled() || f->destroyed()) continue;
        const Camera* cam = f->gameObject().getComponent<Camera>();
        const Vec2 half = cam ? cam->view(outputSize()).halfExtents : Vec2{};
        f->step(runtime_.time().deltaTime(), half);
    }
}

void Renderer::onDraw() {
    drawFrame();
    present();
}

void Renderer::gatherDrawn() {
    cameras_.clear();
    renderables_.clear();
    sceneIndex_.clear();
    lights_.clear();
    sceneLights_.clear();
    bloomVolume_ = nullptr;
    int index = 0;
    runtime_.visitObjects([&](GameObject& o) {
        for (auto& c : o.components()) {
            if (!c->enabled()) continue;
            Component* comp = c.get();
            if (auto* r = dynamic_cast<Renderable*>(comp)) {
                renderables_.push_back(r);
                sceneIndex_.push_back(index++);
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
    cull_.rebuild(renderables_);
}

void Renderer::drawFrame() {
    stats_ = {};
    // Drawn where the window shows it when it can be: that spares copying every pixel again.
    // Every frame is drawn whole, so nothing is lost when the place changes between frames.
    Argb* direct = presenter_ ? presenter_->directPixels(options_.width, options_.height) : nullptr;
    pixels_ = direct ? direct : ownPixels();
    // What to draw changes only with the graph; where and in which order is read every frame,
    // for what a camera sees (drawCamera).
    if (gatheredVersion_ != runtime_.graphVersion()) {
        gatheredVersion_ = runtime_.graphVersion();
        gatherDrawn();  // reads every box afresh
    } else {
        cull_.refreshObjects(moves_->moved());
    }
    moves_->clear();
    cull_.refreshChanged();
    std::sort(cameras_.begin(), cameras_.end(), [](const auto& a, const auto& b) {
        if (a.first->depth != b.first->depth) return a.first->depth < b.first->depth;
        return a.second < b.second;
    });

    cameraClip_ = {0, 0, options_.width, options_.height};
    // Clear to black, unless the first camera is about to fill the whole screen anyway.
    const bool firstCovers = !cameras_.empty() && cameras_.front().first->clearBackground &&
                             cameras_.front().first->view(outputSize()).valid() &&
                             cameras_.front().first->view(outputSize()).viewport == cameraClip_;
    if (!firstCovers) Blitter::fill(target(), cameraClip_, modulationOf({0, 0, 0, 1}));

    for (auto& [camera, i] : cameras_) drawCamera(*camera);
    flushPendingClear();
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

    if (bloomVolume_ && bloomVolume_->intensity > 0)
        bloom_.apply(pixels_, options_.width, options_.height, options_.width, *bloomVolume_);
    ++framesDrawn_;
}

void Renderer::flushPendingClear() {
    if (!pendingClear_.pending) return;
    pendingClear_.pending = false;
    Blitter::fill(target(), pendingClear_.area, pendingClear_.color);
    if (pendingClear_.lit)
        lighting_.apply(pixels_, options_.width, pendingClear_.view, lights_, sceneLights_);
}

void Renderer::drawCamera(Camera& camera) {
    const CameraView view = camera.view(outputSize());
    if (!view.valid()) return;
    ++stats_.cameras;
    cameraClip_ = view.viewport.intersect({0, 0, options_.width, options_.height});
    drawList_.clear();
    cull_.query(view.worldMin(), view.worldMax(), [&](int slot) {
        Renderable* r = renderables_[std::size_t(slot)];
        ++stats_.tested;
        if (camera.drawsLayer(r->gameObject().layer()) && r->visibleIn(view))
            drawList_.push_back(
                {r, r->drawOrder(), r->transform().position().z, sceneIndex_[std::size_t(slot)]});
    });
    std::sort(drawList_.begin(), drawList_.end(), [](const Drawn& a, const Drawn& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;  // farther first
        return a.index < b.index;
    });
    // A clear waiting from an earlier camera, and this camera's own, are skipped where the
    // first picture (a backdrop) hides all of them.
    const bool lit = !lights_.empty() || !sceneLights_.empty();
    auto hidden = [&](const PixelRect& area) {
        return !drawList_.empty() && cameraClip_.intersect(area) == area &&
               drawList_.front().item->coversOpaquely(view, area);
    };
    if (pendingClear_.pending && hidden(pendingClear_.area)) pendingClear_.pending = false;
    flushPendingClear();
    if (camera.clearBackground && !hidden(cameraClip_)) {
        Color bg = camera.backgroundColor;
        bg.a = 1;  // the background is always opaque
        pendingClear_ = {true, cameraClip_, modulationOf(bg), lit, view};
        // Only a camera that draws nothing, and lights nothing beyond what it clears, leaves
        // its clear (and the lighting of it) to the next camera; the others make it now.
        if (drawList_.empty() && (!lit || view.viewport == cameraClip_)) return;
        flushPendingClear();
    }
    for (const Drawn& d : drawList_) {
        d.item->draw(*this, view);
        ++stats_.renderables;
    }
    if (lit) lighting_.apply(pixels_, options_.width, view, lights_, sceneLights_);
}

// ---- drawing -----------------------------------------------------------------------------------

namespace {
// Whole-pixel edges of a screen rectangle, each rounded on its own so that touching
// rectangles stay touching; false for an empty or broken (infinite, NaN) rectangle.
bool pixelEdges(const ScreenRect& r, PixelRect& out) {
    constexpr float kFar = 1e8f;  // far beyond any screen, still exact enough for an int
    const float xs[2] = {r.x, r.x + r.w}, ys[2] = {r.y, r.y + r.h};
    int px[2], py[2];
    for (int i = 0; i < 2; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) return false;
        px[i] = static_cast<int>(std::lround(std::clamp(xs[i], -kFar, kFar)));
        py[i] = static_cast<int>(std::lround(std::clamp(ys[i], -kFar, kFar)));
    }
    out = {px[0], py[0], px[1] - px[0], py[1] - py[0]};
    return !out.empty();
}
}  // namespace

PixelRect Renderer::effectiveClip(const std::optional<PixelRect>& clip) const {
    PixelRect c = cameraClip_.intersect({0, 0, options_.width, options_.height});
    if (clip) c = c.intersect(*clip);
    return c;
}

void Renderer::drawTexture(const Texture& texture, const PixelRect& source, const ScreenRect& dest,
                           const DrawOptions& o) {
    BlitCommand c;
    c.tint = modulationOf(o.tint);
    if (!c.tint.visible) return;
    c.source = source.intersect({0, 0, texture.width(), texture.height()});
    if (c.source.empty()) return;
    if (!pixelEdges(dest, c.dest)) return;
    c.clip = effectiveClip(o.clip);
    if (c.clip.empty()) return;
    c.flipX = o.flipX;
    c.flipY = o.flipY;
    c.angleDegrees = o.angleDegrees;
    c.center = o.rotationCenter;
    if (c.angleDegrees == 0 && c.dest.intersect(c.clip).empty()) return;
    blitter_.draw(target(), texture, c);
    ++stats_.drawCalls;
}

void Renderer::drawTexture(const Texture& texture, const ScreenRect& dest, const DrawOptions& o) {
    drawTexture(texture, PixelRect{0, 0, texture.width(), texture.height()}, dest, o);
}

void Renderer::drawSprite(const Sprite& sprite, const ScreenRect& dest, const DrawOptions& o) {
    if (sprite.texture()) drawTexture(*sprite.texture(), sprite.rect(), dest, o);
}

void Renderer::fillRect(const ScreenRect& dest, Color color, std::optional<PixelRect> clip) {
    PixelRect area;
    if (pixelEdges(dest, area))
        Blitter::fill(target(), area.intersect(effectiveClip(clip)), modulationOf(color));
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
    std::vector<Argb> copy(pixels_, pixels_ + std::size_t(options_.width) * options_.height);
    for (Argb& p : copy) p |= 0xFF000000u;  // a picture of the screen is opaque
    return std::make_shared<Texture>(options_.width, options_.height, std::move(copy));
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
    return pixels_[std::size_t(y) * options_.width + x];
}

}  // namespace engine
