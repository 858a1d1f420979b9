// A replay file. Every parsed frame is in range; whatever parses must write back as lines that
// parse to the same events, and the cursor must hand every event out exactly once.
#include <cstdint>

#include "app/replay.h"
#include "fuzz/support/fuzz_support.h"

// Parses the input, writes its events out as text and parses that again, comparing the two lists
// in order. The events first parsed then go through a cursor in coarse frame steps, and the number
// handed out is compared with the number parsed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    std::string error;
    auto events = app::parseReplay(fuzz::text(data, size), "fuzz.replay", error);
    if (!events) {
        fuzz::note(error);
        FUZZ_CHECK(error.starts_with("fuzz.replay:"), "the error does not name the file: " + error);
        return 0;
    }
    std::string text;
    for (const auto& e : *events) {
        FUZZ_CHECK(e.frame >= 0 && e.frame <= app::kLastReplayFrame,
                   "a frame out of range: " + std::to_string(e.frame));
        FUZZ_CHECK(appendReplayLine(text, e), "a parsed event cannot be written back");
        text += '\n';
    }
    auto again = app::parseReplay(text, "again.replay", error);
    FUZZ_CHECK(again.has_value(), "written lines do not parse: " + error);
    FUZZ_CHECK(again->size() == events->size(), "written lines give another count");
    for (std::size_t i = 0; i < events->size(); ++i) {
        // The line number is cleared in both copies: the rewritten text has one line per event,
        // which need not match the input's lines.
        app::ReplayEvent a = (*events)[i], b = (*again)[i];
        a.line = b.line = 0;
        FUZZ_CHECK(a == b, "event " + std::to_string(i) + " changed on the way back");
    }
    app::ReplayCursor cursor(*events);
    std::size_t handed = 0;
    // Steps of 7 make one take cover several frames. With a last frame of 10 the loop takes at 0
    // and 7, and the take at 11 below collects the rest. The 100000 limit bounds the run time; a
    // replay reaching that far skips the final count.
    for (int frame = 0; frame <= cursor.lastFrame() && frame < 100000; frame += 7)
        handed += cursor.take(frame).size();
    if (cursor.lastFrame() < 100000) {
        handed += cursor.take(cursor.lastFrame() + 1).size();
        FUZZ_CHECK(handed == events->size() && cursor.finished(),
                   "the cursor lost or repeated events");
    }
    return 0;
}
