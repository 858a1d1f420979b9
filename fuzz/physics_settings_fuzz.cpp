// A physics settings file; what loads must keep the collision matrix symmetric.
#include <cstdint>

#include "engine/core/scene_loader.h"
#include "engine/physics/physics_settings.h"
#include "fuzz/support/fuzz_support.h"

// Parses the input as JSON and then as settings, where only a refusal by the second stage must
// name the file, and checks the accepted result through its own lookups.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    const std::string file = "settings/physics.json";
    engine::Json doc;
    std::string error;
    if (!engine::SceneLoader::parseJson(std::string(fuzz::text(data, size)), file, doc, error)) {
        fuzz::note(error);
        return 0;
    }
    engine::PhysicsSettings settings;
    if (!engine::parsePhysicsSettings(doc, file, settings, error)) {
        fuzz::note(error);
        FUZZ_CHECK(error.find(file) != std::string::npos,
                   "the error does not name the file: " + error);
        return 0;
    }
    constexpr int n = engine::PhysicsSettings::kLayerCount;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            FUZZ_CHECK(settings.layersCollide(a, b) == settings.layersCollide(b, a),
                       "layers " + std::to_string(a) + " and " + std::to_string(b));
    // An unnamed layer is skipped. A name only has to be found: the result is compared with 0 and
    // not with the layer's own index, so two layers may share a name.
    for (int a = 0; a < n; ++a)
        if (!settings.layerNames[a].empty())
            FUZZ_CHECK(settings.layerNamed(settings.layerNames[a]) >= 0, settings.layerNames[a]);
    return 0;
}
