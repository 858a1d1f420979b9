// Sprites: a region of a texture with a size in world units (pixels per unit) and a pivot.
//
// Content paths that name a sprite:
//   "sprites/pix.png"              the whole image, 16 pixels per unit, pivot at the centre;
//   "sprites/door.json"            a sprite file: {"format": 1, "texture": "door.png",
//                                  "rect": [x, y, w, h], "pixelsPerUnit": 16, "pivot": [0.5, 0]};
//   "sheets/player.json#idle_0"    one sprite of a sheet: {"format": 1, "texture": "player.png",
//                                  "pixelsPerUnit": 16, "pivot": [0.5, 0.5],
//                                  "sprites": {"idle_0": {"rect": [0, 0, 16, 16],
//                                  "pivot": [0.5, 0]}, ...}}.
// Texture paths are relative to the sprite file's folder. A rect is in texture pixels from the
// image's top-left corner and defaults to the whole image; a pivot is a fraction of the rect
// from its bottom-left corner, y up (the sheet's values are the defaults of its sprites).
// "format" may be left out; pixelsPerUnit defaults to 16 and the pivot to the centre.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/registry.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite {
  public:
    static constexpr float kDefaultPixelsPerUnit = 16;

    /// A sprite over a region of a texture (clamped to the texture), e.g. the screen capture.
    static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture> texture, PixelRect rect,
                                               float pixelsPerUnit = kDefaultPixelsPerUnit,
                                               Vec2 pivot = {0.5f, 0.5f});
    /// A sprite over a whole texture.
    static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture> texture);

    /// The texture it shows part of.
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    /// The region, in texture pixels from the top-left.
    PixelRect rect() const { return rect_; }
    /// Texture pixels per world unit.
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    /// The point the sprite is placed by, as a fraction of the rect from its bottom-left.
    Vec2 pivot() const { return pivot_; }
    /// Width and height in world units.
    Vec2 worldSize() const { return {rect_.w / pixelsPerUnit_, rect_.h / pixelsPerUnit_}; }
    /// The content path it was loaded from ("" for run-time sprites).
    const std::string& sourcePath() const { return sourcePath_; }
    /// Records the content path (done by the loaders).
    void setSourcePath(std::string path) { sourcePath_ = std::move(path); }

  private:
    std::shared_ptr<Texture> texture_;
    PixelRect rect_;
    float pixelsPerUnit_ = kDefaultPixelsPerUnit;
    Vec2 pivot_{0.5f, 0.5f};
    std::string sourcePath_;
};

/// A sheet: named sprites over one texture ("sheets/player.json").
struct SpriteSheet {
    std::shared_ptr<Texture> texture;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
};

template <>
struct AssetLoader<SpriteSheet> {
    static std::shared_ptr<SpriteSheet> load(Runtime& runtime, const std::filesystem::path& file,
                                             const std::string& name, std::string& error);
};

/// Sprites by content path: a PNG, a sprite file, or "sheet.json#name".
template <>
struct AssetLoader<Sprite> {
    static std::shared_ptr<Sprite> load(Runtime& runtime, const std::filesystem::path& file,
                                        const std::string& name, std::string& error);
};

/// A sprite field is written in data as its content path; null for none.
template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
    /// The type name in messages and the field table.
    static const char* name() { return "sprite"; }
    /// Reads a value from data; false with ctx.error set when it is not one.
    static bool read(const Json& j, std::shared_ptr<Sprite>& out, FieldContext& ctx);
    /// Writes a value back to data.
    static Json write(const std::shared_ptr<Sprite>& s);
};

}  // namespace engine
