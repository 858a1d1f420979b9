// A prefab file, read through the prefab cache and copied into a running scene twice (the
// second copy comes from the cached definition).
#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"
#include "fuzz/support/fuzz_support.h"

// Stores the input under the content root, since the loader takes a file name and not text, then
// loads the definition and instantiates it in a runtime built for this input alone. A refused
// definition must name the file, and a failed copy must have logged an error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    const auto& root = fuzz::contentRoot();
    const std::string file = "prefabs/fuzz/input.json";
    fuzz::writeFile(root / file, fuzz::text(data, size));

    engine::LogCapture log;
    engine::Runtime rt({root, {}, /*headless*/ true, false, 1});
    rt.createObject("Holder");
    engine::Prefab prefab;
    prefab.file = file;
    std::string error;
    if (!engine::SceneLoader::loadPrefabDefinition(rt, file, prefab.definition, error)) {
        fuzz::note(error);
        FUZZ_CHECK(!error.empty(), "a refused prefab gave no reason");
        fuzz::note(error);
        FUZZ_CHECK(error.find(file) != std::string::npos,
                   "the reason does not name the file: " + error);
        return 0;
    }
    // Found before any copy exists, so an object in the prefab that is also called Holder cannot
    // be picked up instead.
    engine::GameObject* holder = rt.find("Holder");
    // The first copy has no parent and the second goes under the holder, so both ways of placing
    // one are tried.
    for (int i = 0; i < 2; ++i) {
        if (!rt.instantiate(prefab, i == 0 ? nullptr : holder)) {
            FUZZ_CHECK(log.count(engine::LogLevel::Error) > 0, "a failed copy said nothing");
            return 0;
        }
    }
    rt.runFrame(1.0 / 60.0);
    return 0;
}
