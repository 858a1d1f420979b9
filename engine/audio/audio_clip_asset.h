// Audio clips as content: the asset cache loads "sounds/jump.wav" style content paths, and
// component fields of clip type are read from such paths in scene and template files.
//
// A clip loaded here is named by its content path, so a field writes back exactly what it
// read and copies of an object (Runtime::instantiate of a live object) load the same clip.
// Clips made in code (AudioClip::fromStereoSamples) have no content path: an object holding
// one cannot be copied through its fields.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/assets.h"
#include "engine/core/registry.h"

namespace engine {

/// Loads .wav and .ogg files of the content root; the error starts with the content path.
template <>
struct AssetLoader<AudioClip> {
    static std::shared_ptr<AudioClip> load(Runtime& runtime, const std::filesystem::path& file,
                                           const std::string& name, std::string& error);
};

namespace audio_detail {
/// Reads a clip field: a content path through the runtime's asset cache, or null (or "") for
/// no clip; false with ctx.error naming the file and what is wrong.
bool readClipField(const Json& j, std::shared_ptr<AudioClip>& out, FieldContext& ctx);
/// Writes a clip field: the clip's content path, or null.
Json writeClipField(const AudioClip* clip);
}  // namespace audio_detail

template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
    static const char* name() { return "audio clip"; }
    static bool read(const Json& j, std::shared_ptr<AudioClip>& out, FieldContext& ctx) {
        return audio_detail::readClipField(j, out, ctx);
    }
    static Json write(const std::shared_ptr<AudioClip>& clip) {
        return audio_detail::writeClipField(clip.get());
    }
};

/// The same for the read-only handle the sources take.
template <>
struct FieldCodec<std::shared_ptr<const AudioClip>> {
    static const char* name() { return "audio clip"; }
    static bool read(const Json& j, std::shared_ptr<const AudioClip>& out, FieldContext& ctx) {
        std::shared_ptr<AudioClip> clip;
        if (!audio_detail::readClipField(j, clip, ctx)) return false;
        out = std::move(clip);
        return true;
    }
    static Json write(const std::shared_ptr<const AudioClip>& clip) {
        return audio_detail::writeClipField(clip.get());
    }
};

}  // namespace engine
