// A pixel font file. What loads must lay out and render any text without reading outside a
// glyph, and every line must fit the width it was given unless one glyph alone is wider.
#include <cstdint>

#include "engine/core/scene_loader.h"
#include "engine/render/texture.h"
#include "engine/ui/pixel_font.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    const std::string file = "fonts/fuzz.json";
    engine::Json doc;
    std::string error;
    if (!engine::SceneLoader::parseJson(std::string(fuzz::text(data, size)), file, doc, error)) {
        fuzz::note(error);
        return 0;
    }
    auto font = engine::PixelFont::fromJson(doc, file, error);
    if (!font) {
        fuzz::note(error);
        FUZZ_CHECK(error.find(file) != std::string::npos,
                   "the error does not name the file: " + error);
        return 0;
    }
    const char* sample = "Ab 9 \xE4\xB8\xAD\xE6\x96\x87\xEF\xBC\x8C\xFF wrap\nx";
    for (int width : {0, 1, 7, 40}) {
        const auto lines = font->layout(sample, width);
        for (const auto& line : lines)
            FUZZ_CHECK(width == 0 || line.width <= width || line.text.size() == 1,
                       "a line of several glyphs is wider than its limit");
        auto tex = font->render(lines, 2, 1);
        FUZZ_CHECK(!tex || (tex->width() > 0 && tex->height() > 0), "an empty texture");
    }
    return 0;
}
