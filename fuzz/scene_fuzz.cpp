// A scene document, loaded the way the game loads one (with the headless platform services in
// place), played for a few frames and thrown away. A bad document must end in one error, never
// in a crash, a hang or a leak.
#include <cstdint>

#include "app/options.h"
#include "app/platform.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    const auto& root = fuzz::contentRoot();
    fuzz::writeFile(root / "scenes" / "Fuzz.json", fuzz::text(data, size));

    engine::LogCapture log;
    engine::Runtime rt({root, {}, /*headless*/ true, false, 1});
    app::Options options;
    options.headless = true;
    options.width = 64;  // the off-screen picture stays small: the frames are what count
    options.height = 36;
    app::Platform platform;
    std::string error;
    FUZZ_CHECK(app::installPlatform(rt, options, platform, error), error);

    if (!rt.scenes().loadNow("Fuzz")) {
        FUZZ_CHECK(log.count(engine::LogLevel::Error) > 0, "a failed load said nothing");
        return 0;
    }
    for (int i = 0; i < 3; ++i) rt.runFrame(1.0 / 60.0);
    return 0;
}
