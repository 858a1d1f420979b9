/*
 * Finds fonts by content path and turns text into textures or sizes with them. render and measure
 * both go through font(), which keeps hits in fonts_ and misses in failed_, so the asset cache is
 * asked once per path. The pixel size becomes a whole scale first, and the layout then works in
 * font texels.
 */
#include "engine/ui/font_cache.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/texture.h"
#include "engine/ui/pixel_font.h"

namespace engine {

FontCache::FontCache(Runtime& runtime) : runtime_(runtime) {}

std::shared_ptr<PixelFont> FontCache::font(const std::string& contentPath) {
    if (auto it = fonts_.find(contentPath); it != fonts_.end()) return it->second;
    if (failed_.count(contentPath)) return nullptr;
    std::string error;
    auto f = runtime_.assets().get<PixelFont>(contentPath, error);
    if (!f) {
        failed_[contentPath] = true;
        log::error(error.empty() ? contentPath + ": not a readable pixel font" : error);
        return nullptr;
    }
    fonts_[contentPath] = f;
    return f;
}

std::shared_ptr<Texture> FontCache::render(const std::string& contentPath, int pixelSize,
                                           const std::string& text, int wrapWidth,
                                           int lineAlignment) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    auto f = font(contentPath);
    if (!f) return nullptr;
    const int scale = f->scaleFor(pixelSize);
    // The wrap width is floored to texels: 100 pixels at scale 3 gives 33. The max keeps a very
    // narrow width at 1, because 0 would switch wrapping off in layout.
    const int maxWidth = wrapWidth > 0 ? std::max(1, wrapWidth / scale) : 0;
    return f->render(f->layout(text, maxWidth), scale, lineAlignment);
}

Vec2 FontCache::measure(const std::string& contentPath, int pixelSize, const std::string& text) {
    auto f = font(contentPath);
    if (!f || text.empty() || pixelSize <= 0) return {};
    const int scale = f->scaleFor(pixelSize);
    const auto lines = f->layout(text, 0);
    int width = 0;
    for (const auto& l : lines) width = std::max(width, l.width);
    // Layout yields at least one line, so size() - 1 cannot wrap around. Two lines with spacing 12
    // and height 10 take 22 texels.
    const int height = static_cast<int>(lines.size() - 1) * f->lineSpacing() + f->height();
    return {static_cast<float>(width * scale), static_cast<float>(height * scale)};
}

}  // namespace engine
