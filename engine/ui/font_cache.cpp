#include "engine/ui/font_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
// Sizes beyond this are a data mistake (a label 100 000 pixels high), not a wish.
constexpr int kMaxPixelSize = 1024;
}  // namespace

FontCache::FontCache(Runtime& runtime) : runtime_(runtime) {
    if (TTF_Init() == 0)
        initialised_ = true;
    else
        log::error(std::string("text cannot be drawn: ") + TTF_GetError());
}

FontCache::~FontCache() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (initialised_) TTF_Quit();
}

TTF_Font* FontCache::font(const std::string& contentPath, int pixelSize) {
    if (!initialised_ || pixelSize <= 0) return nullptr;
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    auto key = std::make_pair(contentPath, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (failed_.count(contentPath)) return nullptr;
    std::filesystem::path file;
    std::string error;
    TTF_Font* f = nullptr;
    if (runtime_.assets().resolve(contentPath, file, error)) {
        f = TTF_OpenFont(file.string().c_str(), pixelSize);
        if (!f) error = contentPath + ": not a readable font: " + TTF_GetError();
    }
    if (!f) {
        failed_[contentPath] = true;
        log::error(error);
        return nullptr;
    }
    fonts_[key] = f;
    return f;
}

std::shared_ptr<Texture> FontCache::render(const std::string& contentPath, int pixelSize,
                                           const std::string& text, int wrapWidth,
                                           int lineAlignment) {
    if (text.empty()) return nullptr;
    TTF_Font* f = font(contentPath, pixelSize);
    if (!f) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    TTF_SetFontWrappedAlign(f, lineAlignment == 1   ? TTF_WRAPPED_ALIGN_CENTER
                               : lineAlignment == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                    : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white,
                                                    static_cast<Uint32>(std::max(0, wrapWidth)));
    if (!s) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return nullptr;
    std::vector<Argb> pixels(static_cast<std::size_t>(argb->w) * argb->h);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          y * argb->pitch);
        std::copy(row, row + argb->w, pixels.begin() + static_cast<std::ptrdiff_t>(y) * argb->w);
    }
    SDL_UnlockSurface(argb);
    auto tex = std::make_shared<Texture>(argb->w, argb->h, std::move(pixels));
    SDL_FreeSurface(argb);
    return tex;
}

Vec2 FontCache::measure(const std::string& contentPath, int pixelSize, const std::string& text) {
    TTF_Font* f = font(contentPath, pixelSize);
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return {};
    return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace engine
