/*
 * Keeps a picture as one row-major vector of packed pixels and carries it between memory, PNG
 * files and content data. A content path in a field goes through read() to the runtime's assets;
 * the loader decodes the file with loadPng() and records the path, which write() later puts back
 * into data. Pixel writes raise version_, and opaqueIn() reuses its last answer only while that
 * count stands still. Pixels are indexed by width_ and height_, so the vector's length must stay
 * width times height.
 */
#include "engine/render/texture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdint>

#include "engine/core/file_io.h"
#include "engine/core/large_buffer.h"
#include "engine/core/runtime.h"

namespace engine {

namespace {
// The longest side of a picture the game loads (a 1080p screen is 1920 wide; sheets are far
// smaller); the pixel count is held to a quarter of the square of it.
constexpr int kMaxImageSide = 16384;
}  // namespace

// Negative sides count as 0. Members initialise in declaration order, so the vector's length comes
// from the clamped sides, multiplied as size_t to keep the product out of int.
Texture::Texture(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(std::size_t(width_) * std::size_t(height_), 0) {}

Texture::Texture(int width, int height, std::vector<Argb> pixels)
    : width_(std::max(0, width)), height_(std::max(0, height)), pixels_(std::move(pixels)) {
    // A short list is filled up with transparent black and a long one is cut, because pixel()
    // checks only the sides, not the vector's length.
    pixels_.resize(std::size_t(width_) * std::size_t(height_), 0);
}

Argb Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[std::size_t(y) * width_ + x];
}

void Texture::setPixel(int x, int y, Argb value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[std::size_t(y) * width_ + x] = value;
    // Counts even when the value equals the old one, so a kept opaqueIn() answer is dropped either
    // way.
    ++version_;
}

bool Texture::opaqueIn(const PixelRect& region) const {
    // The clamped region is the cache key, so two requests that clamp to the same rectangle share
    // one answer.
    const PixelRect r = region.intersect({0, 0, width_, height_});
    if (r == opaqueAsked_ && opaqueVersion_ == version_) return opaqueAnswer_;
    // An empty region answers false, not true.
    bool opaque = !r.empty();
    for (int y = r.y; opaque && y < r.y + r.h; ++y) {
        const Argb* row = pixels_.data() + std::size_t(y) * width_ + r.x;
        // ANDs a whole row together: one pixel with alpha 0x80 leaves 0xFF & 0x80 = 0x80 in the
        // top byte, the row fails and the scan ends there.
        Argb all = 0xFF000000u;
        for (int x = 0; x < r.w; ++x) all &= row[x];
        opaque = (all & 0xFF000000u) == 0xFF000000u;
    }
    opaqueAsked_ = r;
    opaqueVersion_ = version_;
    opaqueAnswer_ = opaque;
    return opaque;
}

// Each error starts with file.string(); the asset loader below cuts off exactly that many
// characters, so a new message needs the same prefix.
std::shared_ptr<Texture> Texture::loadPng(const std::filesystem::path& file, std::string& error) {
    std::string bytes;
    if (auto failed = files::readLimited(file, files::kImageLimit, bytes)) {
        error = file.string() + (failed->failure == files::ReadFailure::TooLarge
                                     ? ": too large for an image (" + failed->reason + ")"
                                     : ": cannot open the image file (" + failed->reason + ")");
        return nullptr;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    // The area limit is 16384 x 16384 / 4 = 67,108,864 pixels: 16384 x 4096 just passes, 16384 x
    // 4097 does not. An unreadable header skips the test and fails in the decoder, which supplies
    // the reason.
    int w = 0, h = 0, channels = 0;
    // The header is checked before decoding: a few bytes can claim a picture of gigabytes.
    if (stbi_info_from_memory(data, size, &w, &h, &channels) &&
        (w > kMaxImageSide || h > kMaxImageSide ||
         std::int64_t{w} * h > std::int64_t{kMaxImageSide} * kMaxImageSide / 4)) {
        error = file.string() + ": a picture of " + std::to_string(w) + "x" + std::to_string(h) +
                " pixels is larger than the game draws (at most " + std::to_string(kMaxImageSide) +
                " pixels a side and " + std::to_string(kMaxImageSide / 2) + "x" +
                std::to_string(kMaxImageSide / 2) + " in all)";
        return nullptr;
    }
    // The final 4 asks for RGBA output whatever the file holds; channels only receives the file's
    // own count.
    unsigned char* rgba = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
    if (!rgba) {
        error = file.string() + ": not a readable image (" + stbi_failure_reason() + ")";
        return nullptr;
    }
    std::vector<Argb> px;
    resizeLarge(px, std::size_t(w) * std::size_t(h));
    for (std::size_t i = 0; i < px.size(); ++i) {
        const unsigned char* p = rgba + i * 4;
        px[i] = packArgb(p[0], p[1], p[2], p[3]);
    }
    stbi_image_free(rgba);
    return std::make_shared<Texture>(w, h, std::move(px));
}

bool Texture::savePng(const std::filesystem::path& file, std::string& error) const {
    if (width_ <= 0 || height_ <= 0) {
        error = file.string() + ": cannot write an empty picture";
        return false;
    }
    std::vector<unsigned char> rgba(pixels_.size() * 4);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const Argb p = pixels_[i];
        rgba[i * 4 + 0] = static_cast<unsigned char>(argbR(p));
        rgba[i * 4 + 1] = static_cast<unsigned char>(argbG(p));
        rgba[i * 4 + 2] = static_cast<unsigned char>(argbB(p));
        rgba[i * 4 + 3] = static_cast<unsigned char>(argbA(p));
    }
    std::string png;
    // The encoder hands its bytes to this callback with the png string as context, so the picture
    // is complete in memory before the file is written.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, width_, height_, 4, rgba.data(), width_ * 4)) {
        error = file.string() + ": cannot encode the PNG picture";
        return false;
    }
    // Written whole or not at all: a full disk leaves no cut picture behind.
    if (auto failed = files::writeAtomically(file, png)) {
        error = file.string() + ": cannot write the PNG file (" + *failed + ")";
        return false;
    }
    return true;
}

std::shared_ptr<Texture> AssetLoader<Texture>::load(Runtime&, const std::filesystem::path& file,
                                                    const std::string& name, std::string& error) {
    std::string err;
    auto t = Texture::loadPng(file, err);
    if (!t) {
        // Name the content path as written in data, not the machine's absolute path.
        error = name + err.substr(file.string().size());
        return nullptr;
    }
    t->setSourcePath(name);
    return t;
}

bool FieldCodec<std::shared_ptr<Texture>>::read(const Json& j, std::shared_ptr<Texture>& out,
                                                FieldContext& ctx) {
    // Null is a valid value that clears the field. The two checks after it fail without touching
    // out, while a failed load leaves it null.
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) {
        ctx.error = "expected the content path of a PNG image, got " + describeJson(j);
        return false;
    }
    if (!ctx.runtime) {
        ctx.error = "no runtime to load the texture from";
        return false;
    }
    std::string err;
    out = ctx.runtime->assets().get<Texture>(j.get<std::string>(), err);
    if (!out) ctx.error = err;
    return out != nullptr;
}

Json FieldCodec<std::shared_ptr<Texture>>::write(const std::shared_ptr<Texture>& t) {
    // A texture without a content path is written as null; its pixels do not go into data.
    return t && !t->sourcePath().empty() ? Json(t->sourcePath()) : Json(nullptr);
}

}  // namespace engine
