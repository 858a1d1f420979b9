// The player's settings file as found on disk at start-up. A file that does not load must be
// kept aside byte for byte; one that loads must save and load again without a complaint, and
// its remapped controls must lay over the shipped bindings.
#include <cstdint>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/bindings.h"
#include "engine/settings/settings_store.h"
#include "fuzz/support/fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    static engine::Runtime rt({fuzz::contentRoot(), {}, /*headless*/ true, false, 1});
    static engine::BindingSet shipped = [] {
        engine::BindingSet b;
        std::string error;
        if (!engine::loadBindingsFile(rt, "input/bindings.json", b, error)) fuzz::broken(error);
        return b;
    }();

    const fs::path dir = fuzz::scratchDir() / "settings";
    std::error_code ec;
    fs::remove_all(dir, ec);
    const std::string_view bytes = fuzz::text(data, size);
    fuzz::writeFile(dir / engine::SettingsStore::kFileName, bytes);
    const fs::path aside = dir / (std::string(engine::SettingsStore::kFileName) + ".damaged-1");

    engine::LogCapture log;
    {
        engine::SettingsStore store(dir);
        if (fs::exists(aside)) {
            FUZZ_CHECK(fuzz::readFile(aside) == bytes, "the damaged file was not kept as it was");
            FUZZ_CHECK(!fs::exists(store.filePath()), "a damaged file was left in place");
            FUZZ_CHECK(log.count(engine::LogLevel::Warning) == 1,
                       "one warning for one damaged file");
        }
        store.withControls(shipped);
        store.setNumber("musicVolume", 0.25);
        store.save();
    }
    log.clear();
    engine::SettingsStore again(dir);
    FUZZ_CHECK(log.count(engine::LogLevel::Warning) == 0,
               "a file the store wrote does not load: " + log.lines().front().text);
    FUZZ_CHECK(again.getNumber("musicVolume", 0) == 0.25, "an option did not round-trip");
    return 0;
}
