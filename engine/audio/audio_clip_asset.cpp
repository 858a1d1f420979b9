#include "engine/audio/audio_clip_asset.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/core/runtime.h"

namespace engine {

namespace {

// Larger files are refused before being read whole into memory; a ten-minute clip, the
// longest the engine holds, is far smaller even as uncompressed 8-channel audio.
constexpr std::uintmax_t kMaxClipFileBytes = 1u << 30;

bool hasClipExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".wav" || ext == ".ogg";
}

// Reads the whole file; false with a reason (no file name) when it cannot.
bool readWholeFile(const std::filesystem::path& file, std::vector<unsigned char>& bytes,
                   std::string& why) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        why = "cannot open file (not found)";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        why = "cannot open file (not a regular file)";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        why = "cannot open file (" + ec.message() + ")";
        return false;
    }
    if (size > kMaxClipFileBytes) {
        why = "file is too large for an audio clip";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = std::string("cannot open file (") + std::strerror(errno) + ")";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 &&
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        why = "cannot read file";
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<AudioClip> AssetLoader<AudioClip>::load(Runtime&, const std::filesystem::path& file,
                                                        const std::string& name,
                                                        std::string& error) {
    if (!hasClipExtension(file)) {
        error = name + ": not an audio clip (expected a .wav or .ogg file)";
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    std::string why;
    if (!readWholeFile(file, bytes, why)) {
        error = name + ": " + why;
        return nullptr;
    }
    // Decoded under its content path, so messages and written-back fields use that name.
    AudioClipLoad loaded = AudioClip::loadBytes(std::move(bytes), name);
    if (!loaded) {
        error = loaded.error;
        return nullptr;
    }
    // Clips are immutable (no public member changes one); the cache stores mutable handles.
    return std::const_pointer_cast<AudioClip>(loaded.clip);
}

namespace audio_detail {

bool readClipField(const Json& j, std::shared_ptr<AudioClip>& out, FieldContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
        out.reset();
        return true;
    }
    if (!j.is_string()) {
        ctx.error = "expected the content path of a .wav or .ogg clip, got " + describeJson(j);
        return false;
    }
    if (!ctx.runtime) {
        ctx.error = "a clip can only be loaded inside a runtime";
        return false;
    }
    std::string error;
    auto clip = ctx.runtime->assets().get<AudioClip>(j.get<std::string>(), error);
    if (!clip) {
        ctx.error = error;
        return false;
    }
    out = std::move(clip);
    return true;
}

Json writeClipField(const AudioClip* clip) {
    return clip ? Json(clip->name()) : Json(nullptr);
}

}  // namespace audio_detail

}  // namespace engine
