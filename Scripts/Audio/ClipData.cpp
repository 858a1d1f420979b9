/*
 * Converts one key-to-clip binding between JSON and ClipData, handing each field to the codec of
 * its own type. Reading stops at the first fault and leaves the message in the context, while
 * writing puts out both keys, the shape that read accepts.
 */
#include "Audio/ClipData.h"

#include "engine/audio/audio_clip_asset.h"

bool engine::FieldCodec<ClipData>::read(const Json& j, ClipData& out, FieldContext& ctx) {
    if (!j.is_object()) {
        ctx.error = "expected an object with \"_clipName\" (" +
                    std::string(ClipData::kClipNameHint) + ") and \"_clipSource\" (" +
                    ClipData::kClipSourceHint + "), got " + describeJson(j);
        return false;
    }
    // Starting from an empty binding means a key absent from the object gives an empty name or a
    // null clip, not what out held before. After a failure out may be partly filled.
    out = ClipData{};
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "_clipName") {
            if (!FieldCodec<std::string>::read(it.value(), out._clipName, ctx)) {
                // The nested codec knows only the value, so the field name is put in front of its
                // message here.
                ctx.error = "_clipName: " + ctx.error;
                return false;
            }
        } else if (it.key() == "_clipSource") {
            if (!FieldCodec<std::shared_ptr<const AudioClip>>::read(it.value(), out._clipSource,
                                                                    ctx)) {
                ctx.error = "_clipSource: " + ctx.error;
                return false;
            }
        } else {
            ctx.error = "unknown key \"" + it.key() + "\" (expected _clipName and _clipSource)";
            return false;
        }
    }
    return true;
}

engine::Json engine::FieldCodec<ClipData>::write(const ClipData& c) {
    return Json{
        {"_clipName", c._clipName},
        {"_clipSource", FieldCodec<std::shared_ptr<const AudioClip>>::write(c._clipSource)}};
}
