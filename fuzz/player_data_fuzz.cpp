// A player tuning record. What loads must write back and load again to the same record.
#include <cstdint>

#include "Player/Data/PlayerData.h"
#include "engine/core/scene_loader.h"
#include "fuzz/support/fuzz_support.h"

// Takes the input through JSON into a record, then through a second write and read, with the first
// written form as the reference for the comparison.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    const std::string file = "data/player/Fuzz.json";
    engine::Json doc;
    std::string error;
    if (!engine::SceneLoader::parseJson(std::string(fuzz::text(data, size)), file, doc, error)) {
        fuzz::note(error);
        return 0;
    }
    PlayerData record;
    if (!PlayerData::fromJson(doc, file, record, error)) {
        fuzz::note(error);
        FUZZ_CHECK(error.find(file) != std::string::npos,
                   "the error does not name the file: " + error);
        return 0;
    }
    // The input itself is no reference, since its layout may differ from what the record writes.
    // Comparing the two written forms covers just the fields that toJson puts out.
    const auto written = record.toJson();
    PlayerData again;
    FUZZ_CHECK(PlayerData::fromJson(written, file, again, error),
               "a written record does not load: " + error);
    FUZZ_CHECK(again.toJson().dump() == written.dump(), "the record changed on the way back");
    return 0;
}
