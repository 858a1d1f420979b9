// A strings table. What loads must give every key a text in every language it lists, and
// formatting any key with any values must stay within its pattern and values.
#include <cstdint>

#include "engine/core/scene_loader.h"
#include "engine/ui/string_table.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    const std::string file = "text/strings.json";
    engine::Json doc;
    std::string error;
    if (!engine::SceneLoader::parseJson(std::string(fuzz::text(data, size)), file, doc, error)) {
        fuzz::note(error);
        return 0;
    }
    engine::StringTable table;
    if (!table.loadJson(doc, file, error)) {
        fuzz::note(error);
        FUZZ_CHECK(error.find(file) != std::string::npos,
                   "the error does not name the file: " + error);
        return 0;
    }
    FUZZ_CHECK(!table.languages().empty(), "a table without languages loaded");
    for (const std::string& language : table.languages()) {
        FUZZ_CHECK(table.setLanguage(language), "a listed language cannot be chosen");
        for (const auto& [key, texts] : doc["strings"].items()) {
            FUZZ_CHECK(table.has(key), "a key of the file is missing");
            const std::string& text = table.text(key);
            const std::string formatted = table.format(key, {"a", "bc"});
            FUZZ_CHECK(formatted.size() <= text.size() * 2 + 3,
                       "formatting grew beyond its pattern and values");
        }
    }
    return 0;
}
