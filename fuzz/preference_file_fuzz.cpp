// A preference file as found on disk at start-up. A file that does not load must be kept aside
// byte for byte; one that loads must save and load again cleanly; any key must round-trip.
#include <cstdint>
#include <filesystem>

#include "engine/prefs/preference_store.h"
#include "fuzz/support/fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    const fs::path dir = fuzz::scratchDir() / "prefs";
    std::error_code ec;
    fs::remove_all(dir, ec);
    const std::string_view bytes = fuzz::text(data, size);
    fuzz::writeFile(dir / engine::PreferenceStore::kFileName, bytes);

    int reports = 0;
    std::string last;
    auto reporter = [&](const std::string& m) {
        ++reports;
        last = m;
    };
    // The last bytes of the input double as a key, to check any key survives a save.
    const std::string key(bytes.substr(bytes.size() > 24 ? bytes.size() - 24 : 0));
    {
        engine::PreferenceStore store(dir, reporter);
        const fs::path aside =
            dir / (std::string(engine::PreferenceStore::kFileName) + ".damaged-1");
        if (reports > 0) {
            FUZZ_CHECK(reports == 1, "more than one report for one damaged file");
            FUZZ_CHECK(!fs::exists(store.filePath()), "a damaged file was left in place");
            FUZZ_CHECK(fuzz::readFile(aside) == bytes, "the damaged file was not kept as it was");
        } else {
            FUZZ_CHECK(!fs::exists(aside), "a good file was moved aside");
        }
        store.setInt(key, 12345);
        store.save();
        FUZZ_CHECK(reports <= 1, "saving failed: " + last);
    }
    const int before = reports;
    engine::PreferenceStore again(dir, reporter);
    FUZZ_CHECK(reports == before, "a file the store wrote does not load: " + last);
    FUZZ_CHECK(again.getInt(key, 0) == 12345, "a key did not round-trip");
    return 0;
}
