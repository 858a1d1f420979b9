// A Tiled map file through the map parser alone. The map's folder is levels/ of the scratch
// content root, so external tilesets may name the project's real files.
#include <cstdint>

#include "engine/tiled/loader.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    const std::string path = (fuzz::contentRoot() / "levels" / "fuzz.tmj").string();
    std::string error;
    auto map = engine::tiled::loadMapFromString(fuzz::text(data, size), path, error);
    if (!map) {
        fuzz::note(error);
        FUZZ_CHECK(error.find(path) != std::string::npos,
                   "the error does not name the map: " + error);
        return 0;
    }
    FUZZ_CHECK(error.empty(), "a loaded map came with an error: " + error);
    return 0;
}
