// An input bindings file.
#include <cstdint>

#include "engine/core/scene_loader.h"
#include "engine/input/bindings.h"
#include "fuzz/support/fuzz_support.h"

// Passes the input through the JSON parser and then the bindings parser; a refusal by either ends
// the run, but only the second must name the file in its error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    const std::string file = "input/bindings.json";
    engine::Json doc;
    std::string error;
    if (!engine::SceneLoader::parseJson(std::string(fuzz::text(data, size)), file, doc, error)) {
        fuzz::note(error);
        return 0;
    }
    engine::BindingSet set;
    if (!engine::parseBindings(doc, file, set, error)) {
        fuzz::note(error);
        FUZZ_CHECK(error.find(file) != std::string::npos,
                   "the error does not name the file: " + error);
        return 0;
    }
    // Sticks are numbered 0 or 1; an action without sticks passes unchecked.
    for (const auto& a : set.actions)
        for (const auto& s : a.sticks)
            FUZZ_CHECK(s.stick == 0 || s.stick == 1, "stick out of range");
    return 0;
}
