// A Tiled map turned into scene objects the way a scene's "map" section does it: parsed, turned
// into object definitions, and built into a scene with its references resolved.
#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"
#include "engine/level/map_section.h"
#include "engine/tiled/loader.h"
#include "engine/tiled/map.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    const auto& root = fuzz::contentRoot();
    const std::string contentPath = "levels/fuzz.tmj";
    std::string error;
    auto map = engine::tiled::loadMapFromString(fuzz::text(data, size),
                                                (root / contentPath).string(), error);
    if (!map) {
        fuzz::note(error);
        return 0;
    }

    engine::LogCapture log;
    engine::Runtime rt({root, {}, /*headless*/ true, false, 1});
    engine::Json objects;
    if (!engine::mapToSceneObjects(rt, *map, contentPath, objects, error)) {
        fuzz::note(error);
        FUZZ_CHECK(error.find(contentPath) != std::string::npos,
                   "the error does not name the map: " + error);
        return 0;
    }
    FUZZ_CHECK(objects.is_array(), "the objects are not a list");
    engine::Json scene = {{"format", 1}, {"name", "Fuzz"}, {"objects", objects}};
    fuzz::writeFile(root / "scenes" / "FuzzMap.json", scene.dump());
    if (!rt.scenes().loadNow("FuzzMap")) {
        FUZZ_CHECK(log.count(engine::LogLevel::Error) > 0, "a failed build said nothing");
        return 0;
    }
    rt.runFrame(1.0 / 60.0);
    return 0;
}
