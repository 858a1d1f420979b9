// One binding of a sound key to a clip, as the designers list them on the sound manager:
//   { "_clipName": "7", "_clipSource": "audio/ratio_up.wav" }
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/registry.h"

struct ClipData {
    /// Editor hints of the two fields.
    static constexpr const char* kClipNameHint = "音乐名字";
    static constexpr const char* kClipSourceHint = "音乐资源";

    /// The sound key ("1", "7", ...).
    std::string _clipName;
    /// The clip the key plays.
    std::shared_ptr<const engine::AudioClip> _clipSource;
};

template <>
struct engine::FieldCodec<ClipData> {
    static const char* name() { return "clip binding"; }
    /// Reads an object with "_clipName" and "_clipSource"; any other key is an error.
    static bool read(const Json& j, ClipData& out, FieldContext& ctx);
    static Json write(const ClipData& c);
};
