/*
 * Puts finished CPU-drawn frames on an SDL window, either by writing into the window's surface or
 * by uploading to a streaming texture. makeWindowPresenter() tries the candidates for the
 * requested mode and returns the presenter that could be opened. For each frame a caller may ask
 * directPixels() for a place to draw, then passes the frame and its letterbox to present().
 * SurfacePresenter remembers the pointer it handed out, and that pointer tells present() whether
 * the frame is already in the window or must be copied, scaled or converted. Neither presenter
 * owns the window, so it must outlive them.
 */
#include "engine/render/window_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"

namespace engine {

// The match is exact and case-sensitive, and mode keeps its old value when the text is unknown.
bool parsePresentMode(const std::string& text, PresentMode& mode) {
    if (text == "auto")
        mode = PresentMode::Auto;
    else if (text == "cpu")
        mode = PresentMode::Surface;
    else if (text == "gpu")
        mode = PresentMode::Texture;
    else
        return false;
    return true;
}

// Searches a lower-cased copy for known fragments, so "Google SwiftShader" matches. An empty name
// gives false, which is how renderers that are not GL pass the test in makeWindowPresenter().
bool isSoftwareGlRenderer(const std::string& glRendererName) {
    std::string name = glRendererName;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Mesa's CPU rasterisers, the generic software fallbacks, and the CPU-only ANGLE backend.
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

// Maps each visible destination pixel back to a frame pixel by integer division, rounding down.
// With a 320 wide frame and dest.w of 640, columns 0 and 1 read frame column 0 and column 639
// reads 319, so the index stays below the frame width.
void NearestScaler::scale(const Argb* frame, int width, int height, Argb* pixels, int pitch,
                          int pixelsWidth, int pixelsHeight, const PixelRect& dest) {
    const PixelRect inside = dest.intersect({0, 0, pixelsWidth, pixelsHeight});
    // A non-empty overlap also means dest.w and dest.h are positive, so the divisions below never
    // divide by zero.
    if (inside.empty() || width <= 0 || height <= 0) return;
    // The map depends on these two widths alone and covers the full dest.w, not the clipped part,
    // so moving the rectangle or changing its height needs no rebuild.
    if (mappedWidth_ != width || mappedDest_ != dest.w) {
        columns_.resize(std::size_t(dest.w));
        for (int i = 0; i < dest.w; ++i) columns_[i] = int(std::int64_t(i) * width / dest.w);
        mappedWidth_ = width;
        mappedDest_ = dest.w;
    }
    // Skips the columns hidden left of the picture: a dest.x of -10 gives inside.x 0 and a first
    // column of 10.
    const int firstColumn = inside.x - dest.x;
    for (int y = inside.y; y < inside.y + inside.h; ++y) {
        const int sy = int(std::int64_t(y - dest.y) * height / dest.h);
        const Argb* src = frame + std::size_t(sy) * width;
        Argb* out = reinterpret_cast<Argb*>(reinterpret_cast<unsigned char*>(pixels) +
                                            std::size_t(y) * pitch) +
                    inside.x;
        const int* cols = columns_.data() + firstColumn;
        for (int x = 0; x < inside.w; ++x) out[x] = src[cols[x]];
    }
}

namespace {

// Fills what lies outside the letterbox with black.
void fillBorders(SDL_Surface* s, const PixelRect& lb) {
    // The upper and lower bands span the full width and the side bands only the letterbox's
    // height, so they do not overlap. An 800 x 600 surface with a letterbox at 0, 75 of 800 x 450
    // gets black rows 0 to 74 and 525 to 599 and no side bands.
    const SDL_Rect parts[4] = {
        {0, 0, s->w, std::max(0, lb.y)},
        {0, lb.y + lb.h, s->w, std::max(0, s->h - (lb.y + lb.h))},
        {0, lb.y, std::max(0, lb.x), lb.h},
        {lb.x + lb.w, lb.y, std::max(0, s->w - (lb.x + lb.w)), lb.h},
    };
    for (const SDL_Rect& r : parts)
        if (r.w > 0 && r.h > 0) SDL_FillRect(s, &r, SDL_MapRGB(s->format, 0, 0, 0));
}

// The surface way: our pixels go into the window's own surface.
class SurfacePresenter final : public WindowPresenter {
  public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
    ~SurfacePresenter() override {
        // The wrapper only borrows the frame's pixels, so freeing it leaves them to their owner.
        // The window's surface belongs to SDL and is not freed here.
        if (wrapper_) SDL_FreeSurface(wrapper_);
    }

    void present(const Argb* frame, int width, int height, const PixelRect& lb) override {
        // The null test matters because handedOut_ is itself null after directPixels() has
        // refused.
        const bool drawnInPlace = frame != nullptr && frame == handedOut_;
        SDL_Surface* s = SDL_GetWindowSurface(window_);  // made anew by SDL after a resize
        if (!s) return;
        if (drawnInPlace) {
            // A frame drawn into pixels that a resize has since replaced is gone: the next
            // frame is drawn into the new ones.
            if (frame == s->pixels) SDL_UpdateWindowSurface(window_);
            return;
        }
        if (!sameLayout(*s)) {
            presentConverted(s, frame, width, height, lb);
            return;
        }
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
        fillBorders(s, lb);
        auto* pixels = static_cast<Argb*>(s->pixels);
        // Plain row copies do when nothing is scaled and the letterbox lies wholly inside the
        // surface. One that reaches past an edge goes to the scaler, which clips.
        if (lb.w == width && lb.h == height && lb.x >= 0 && lb.y >= 0 && lb.x + lb.w <= s->w &&
            lb.y + lb.h <= s->h) {
            const std::size_t rowBytes = std::size_t(width) * sizeof(Argb);
            for (int y = 0; y < height; ++y)
                std::memcpy(reinterpret_cast<unsigned char*>(pixels) +
                                std::size_t(lb.y + y) * s->pitch + std::size_t(lb.x) * 4,
                            frame + std::size_t(y) * width, rowBytes);
        } else {
            scaler_.scale(frame, width, height, pixels, s->pitch, s->w, s->h, lb);
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        SDL_UpdateWindowSurface(window_);
    }

    bool outputSize(int& width, int& height) const override {
        SDL_GetWindowSizeInPixels(window_, &width, &height);
        return width > 0 && height > 0;
    }

    std::string describe() const override { return "surface"; }

    // Offers the surface only if a tightly packed frame fits it exactly, including a pitch without
    // padding, such as 2560 bytes for a width of 640. A refusal clears handedOut_, so an earlier
    // pointer is no longer taken for a frame drawn in place. Ask again for each frame, since a
    // resize replaces the surface.
    Argb* directPixels(int width, int height) override {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (!s || SDL_MUSTLOCK(s) || !sameLayout(*s) || s->w != width || s->h != height ||
            s->pitch != width * int(sizeof(Argb)))
            return handedOut_ = nullptr;
        return handedOut_ = static_cast<Argb*>(s->pixels);
    }

  private:
    // 32-bit pixels with red, green and blue where the frame has them (the alpha byte is
    // ignored by the window).
    static bool sameLayout(const SDL_Surface& s) {
        const SDL_PixelFormat* f = s.format;
        return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
               f->Bmask == 0x000000FFu;
    }

    // A window of another pixel layout (rare: 16-bit or BGR displays): SDL converts and scales.
    void presentConverted(SDL_Surface* s, const Argb* frame, int width, int height,
                          const PixelRect& lb) {
        // The wrapper refers to the caller's pixels without copying them, so it stays usable while
        // address and size are the same, and new contents show through it.
        if (!wrapper_ || wrapper_->pixels != frame || wrapper_->w != width ||
            wrapper_->h != height) {
            if (wrapper_) SDL_FreeSurface(wrapper_);
            wrapper_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Argb*>(frame), width, height,
                                                          32, width * 4, SDL_PIXELFORMAT_ARGB8888);
            if (!wrapper_) return;
            // A surface with an alpha channel blends by default, which would mix the frame with
            // what the window already holds.
            SDL_SetSurfaceBlendMode(wrapper_, SDL_BLENDMODE_NONE);
        }
        fillBorders(s, lb);
        // SDL_BlitScaled writes the clipped rectangle back into its argument, so it gets a local
        // copy.
        SDL_Rect dest{lb.x, lb.y, lb.w, lb.h};
        SDL_BlitScaled(wrapper_, nullptr, s, &dest);
        SDL_UpdateWindowSurface(window_);
    }

    SDL_Window* window_;
    Argb* handedOut_ = nullptr;  // the window's pixels last offered for drawing in place
    NearestScaler scaler_;
    SDL_Surface* wrapper_ = nullptr;
};

// The texture way: one streaming upload a frame, scaled and shown by an SDL renderer.
class TexturePresenter final : public WindowPresenter {
  public:
    TexturePresenter(SDL_Renderer* renderer, SDL_Texture* texture)
        : renderer_(renderer), texture_(texture) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) name_ = info.name;
    }
    ~TexturePresenter() override {
        // The texture goes first, because destroying a renderer also frees its textures.
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    // The null rectangle updates the whole texture, so the frame must have the size the texture
    // was created with. Clearing to black before the copy is what paints the borders.
    void present(const Argb* frame, int width, int /*height*/, const PixelRect& lb) override {
        SDL_UpdateTexture(texture_, nullptr, frame, width * int(sizeof(Argb)));
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const SDL_Rect dest{lb.x, lb.y, lb.w, lb.h};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
        SDL_RenderPresent(renderer_);
    }

    bool outputSize(int& width, int& height) const override {
        return SDL_GetRendererOutputSize(renderer_, &width, &height) == 0 && width > 0 &&
               height > 0;
    }

    std::string describe() const override { return "texture (" + name_ + ")"; }

  private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    std::string name_ = "?";
};

// Whether the machine has a GPU that drivers can reach at all; without one, any accelerated
// renderer would be a software GL driver running on the CPU.
bool machineMayHaveGpu() {
#ifdef __linux__
    // With an error code the iterator's constructor does not throw: a missing /dev/dri gives an
    // empty range, and so false.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

// The name the GL driver behind an SDL renderer gives itself; empty when it is not GL.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
    if (std::strncmp(info.name, "opengl", 6) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    // The lookup and the call need a current GL context, which the SDL renderer just created
    // provides.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString(kGlRenderer);
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

std::unique_ptr<WindowPresenter> makeTexturePresenter(SDL_Window* window, Uint32 flags,
                                                      int frameWidth, int frameHeight,
                                                      std::string& error) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) {
        error = std::string("renderer: cannot draw to the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, frameWidth, frameHeight);
    if (!texture) {
        // The message is read before the cleanup, because later SDL calls may replace it.
        error = std::string("renderer: cannot make the window's frame: ") + SDL_GetError();
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return std::make_unique<TexturePresenter>(renderer, texture);
}

std::unique_ptr<WindowPresenter> makeSurfacePresenter(SDL_Window* window, std::string& error) {
    // The window's own surface, not one that SDL keeps behind a renderer of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Asking once here reports a failure when the window opens, where present() would just drop
    // the frame. The pointer is not kept, since a resize makes it stale.
    if (!SDL_GetWindowSurface(window)) {
        error = std::string("renderer: cannot reach the window's pixels: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace

std::unique_ptr<WindowPresenter> makeWindowPresenter(SDL_Window* window, PresentMode mode,
                                                     bool vsync, int frameWidth, int frameHeight,
                                                     std::string& error) {
    const Uint32 vsyncFlag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    switch (mode) {
        case PresentMode::Surface:
            return makeSurfacePresenter(window, error);
        case PresentMode::Texture: {
            auto p = makeTexturePresenter(window, vsyncFlag, frameWidth, frameHeight, error);
            if (p) return p;
            // The first failure's message must not remain if the software renderer opens. If that
            // fails too, error holds the second message.
            error.clear();
            return makeTexturePresenter(window, SDL_RENDERER_SOFTWARE, frameWidth, frameHeight,
                                        error);
        }
        case PresentMode::Auto:
            break;
    }
    if (machineMayHaveGpu()) {
        std::string ignored;
        auto p = makeTexturePresenter(window, SDL_RENDERER_ACCELERATED | vsyncFlag, frameWidth,
                                      frameHeight, ignored);
        if (p) {
            const std::string gl = glRendererName(SDL_GetRenderer(window));
            // A kept presenter leaves here. Otherwise p is destroyed at the end of this block, so
            // its renderer is gone before makeSurfacePresenter() asks for the window's surface.
            if (!isSoftwareGlRenderer(gl)) return p;
            log::info("renderer: " + gl +
                      " draws on the CPU; the frame goes to the window directly");
        }
    }
    return makeSurfacePresenter(window, error);
}

}  // namespace engine
