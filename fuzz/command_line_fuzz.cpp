// A command line: the input is split at NUL bytes into arguments. Whatever parses must hold
// only values the game can run with; whatever is refused gives one line naming the problem.
#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    std::vector<std::string> args{"resolute"};
    std::string current;
    for (char c : fuzz::text(data, size)) {
        if (c == '\0') {
            args.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) args.push_back(current);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::string error;
    auto options = app::parseOptions(static_cast<int>(args.size()), argv.data(), error);
    if (!options) {
        fuzz::note(error);
        FUZZ_CHECK(!error.empty(), "a refused command line gives no reason");
        FUZZ_CHECK(error.find('\n') == std::string::npos, "the reason is not one line: " + error);
        return 0;
    }
    FUZZ_CHECK(error.empty(), "an accepted command line left an error: " + error);
    const app::Options& o = *options;
    FUZZ_CHECK(o.frames >= -1 && o.frames <= app::kMaxFrames, "a frame limit out of range");
    FUZZ_CHECK(o.screenshotFrame >= -1 && o.screenshotFrame <= app::kMaxFrames,
               "a screenshot frame out of range: " + std::to_string(o.screenshotFrame));
    FUZZ_CHECK(o.width >= 64 && o.width <= 8192 && o.height >= 64 && o.height <= 8192,
               "a window size out of range");
    FUZZ_CHECK(o.screenshotFrame < 0 || !o.screenshot.empty(), "a frame without a screenshot");
    for (const std::string* path : {&o.scene, &o.replay, &o.record, &o.trace, &o.saveDir,
                                    &o.content, &o.demoDir, &o.screenshot})
        FUZZ_CHECK(path->find('\0') == std::string::npos, "a value holds a NUL");
    FUZZ_CHECK(o.newAsset.empty() || o.newAsset.size() == 2, "--new-asset without its two values");
    // Outputs that would overwrite an input of the same run are refused.
    if (!o.replay.empty()) {
        FUZZ_CHECK(o.replay != o.record && o.replay != o.trace && o.replay != o.screenshot,
                   "an output overwrites the replay");
    }
    FUZZ_CHECK(!app::helpText().empty(), "no help text");
    return 0;
}
