// Textures: pictures in memory (0xAARRGGBB pixels, top row first) that the renderer draws
// from. Loaded from PNG files of the content folder through the asset cache, made from pixels
// at run time (the screen capture, the tilemap chunks), saved as PNG (screenshots). Sampling is
// always nearest-neighbour, so pixel art stays sharp at any scale. A texture lives as long as
// a shared_ptr holds it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/registry.h"
#include "engine/render/types.h"

namespace engine {

class Texture {
  public:
    /// A texture of that size, every pixel transparent black.
    Texture(int width, int height);
    /// A texture holding the given pixels (width × height entries, top row first).
    Texture(int width, int height, std::vector<Argb> pixels);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Reads a PNG file; null with an error naming the file when it cannot.
    static std::shared_ptr<Texture> loadPng(const std::filesystem::path& file, std::string& error);
    /// Writes the pixels as a PNG file; false with an error naming the file when it cannot.
    bool savePng(const std::filesystem::path& file, std::string& error) const;

    /// Width in pixels.
    int width() const { return width_; }
    /// Height in pixels.
    int height() const { return height_; }
    /// The pixel at (x, y) from the top-left; 0 outside the texture.
    Argb pixel(int x, int y) const;
    /// Sets one pixel (ignored outside the texture).
    void setPixel(int x, int y, Argb value);
    /// The pixels, row by row from the top.
    const std::vector<Argb>& pixels() const { return pixels_; }
    /// Writable pixels; call markChanged() after writing (caches built from it are refreshed).
    std::vector<Argb>& mutablePixels() { return pixels_; }
    /// Tells the texture its pixels changed.
    void markChanged() { ++version_; }
    /// Counts changes of the pixels.
    std::uint64_t version() const { return version_; }
    /// True when every pixel of the region (clamped to the texture) is opaque; the answer for
    /// the last region asked is kept until the pixels change.
    bool opaqueIn(const PixelRect& region) const;
    /// The content path it was loaded from ("" for run-time textures).
    const std::string& sourcePath() const { return sourcePath_; }
    /// Records the content path (done by the loader).
    void setSourcePath(std::string path) { sourcePath_ = std::move(path); }

  private:
    int width_ = 0, height_ = 0;
    std::vector<Argb> pixels_;
    std::uint64_t version_ = 0;
    std::string sourcePath_;
    // The last opaqueIn() answer and what it was for (a backdrop asks the same every frame).
    mutable PixelRect opaqueAsked_{-1, -1, -1, -1};
    mutable std::uint64_t opaqueVersion_ = 0;
    mutable bool opaqueAnswer_ = false;
};

/// Textures from PNG files of the content folder ("sprites/pix.png").
template <>
struct AssetLoader<Texture> {
    static std::shared_ptr<Texture> load(Runtime& runtime, const std::filesystem::path& file,
                                         const std::string& name, std::string& error);
};

/// A texture field is written in data as its content path; null for none.
template <>
struct FieldCodec<std::shared_ptr<Texture>> {
    /// The type name in messages and the field table.
    static const char* name() { return "texture"; }
    /// Reads a value from data; false with ctx.error set when it is not one.
    static bool read(const Json& j, std::shared_ptr<Texture>& out, FieldContext& ctx);
    /// Writes a value back to data.
    static Json write(const std::shared_ptr<Texture>& t);
};

}  // namespace engine
