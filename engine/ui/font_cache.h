// TrueType fonts for text labels, opened through SDL_ttf per content path and pixel size and
// kept open while the interface lives. Text is rendered into textures (white, so a label's
// colour can modulate it) and kept until the label's text, size or wrapping changes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/math.h"

struct _TTF_Font;

namespace engine {

class Runtime;
class Texture;

class FontCache {
  public:
    /// The font every label uses unless it names another (bundled in content/fonts/).
    static constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";

    explicit FontCache(Runtime& runtime);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// The font at a content path and pixel size, opened on first use; null (with one error
    /// logged per path) when it cannot be read.
    _TTF_Font* font(const std::string& contentPath, int pixelSize);
    /// Renders UTF-8 text in white, wrapped at wrapWidth pixels (0: one line per '\n'),
    /// lines aligned left (0), centred (1) or right (2); null for empty text or when the font
    /// is missing.
    std::shared_ptr<Texture> render(const std::string& contentPath, int pixelSize,
                                    const std::string& text, int wrapWidth, int lineAlignment = 0);
    /// The size in pixels the text would take on one line.
    Vec2 measure(const std::string& contentPath, int pixelSize, const std::string& text);

  private:
    Runtime& runtime_;
    bool initialised_ = false;
    std::map<std::pair<std::string, int>, _TTF_Font*> fonts_;
    std::map<std::string, bool> failed_;
};

}  // namespace engine
