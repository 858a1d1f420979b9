// resolute in a browser: the same game as the desktop executable, with the frame loop handed
// to the browser (one frame per animation frame). The page (page/resolute-page.js) turns the
// address's parameters into the command line, mounts the persistent save folder at /save
// before this runs and syncs it after each completed write; content is packed at /content.
#include <emscripten.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "app/game.h"
#include "app/options.h"

namespace {

// The game's own cost of its last frames (logic, physics and drawing, not the browser's
// compositing), for the benchmark page: a fixed ring, so measuring allocates nothing.
constexpr std::size_t kFrameTimes = 600;

struct WebRun {
    std::unique_ptr<app::Game> game;
    std::array<float, kFrameTimes> frameMs{};
    bool liveTrace = false;
};

WebRun& webRun() {
    static WebRun run;  // the page holds one game for its whole life
    return run;
}

// Shows a message on the page (over the canvas) and in the console.
void showPageError(const std::string& message) {
    std::fprintf(stderr, "resolute: %s\n", message.c_str());
    EM_ASM(
        {
            if (Module.showError) Module.showError(UTF8ToString($0));
        },
        message.c_str());
}

void runFrame(void*) {
    WebRun& run = webRun();
    const double start = emscripten_get_now();
    const bool more = run.game->runOneFrame();
    run.frameMs[static_cast<std::size_t>(run.game->framesPlayed()) % kFrameTimes] =
        static_cast<float>(emscripten_get_now() - start);
    if (run.liveTrace) run.game->flushTrace();
    // The page's load time ends with the first drawn frame (read by the benchmark).
    if (run.game->framesPlayed() == 1) EM_ASM({ Module.firstFrameAt = performance.now(); });
    if (more) return;
    const int status = run.game->finishRun();
    emscripten_cancel_main_loop();
    // The run ended (its frame limit, a replay's end or a quit): the page and its tests learn
    // it here; the trace and the screenshot are complete in the file system by now.
    EM_ASM(
        {
            if (Module.onGameEnd) Module.onGameEnd($0);
        },
        status);
}

}  // namespace

extern "C" {
/// The number of frames played so far (for the page's tests and benchmark).
EMSCRIPTEN_KEEPALIVE int resolute_frames_played() {
    return webRun().game ? webRun().game->framesPlayed() : 0;
}
/// The game's own time in milliseconds for frame `frame` (one of the last 600 played).
EMSCRIPTEN_KEEPALIVE double resolute_frame_ms(int frame) {
    return webRun().frameMs[static_cast<std::size_t>(frame) % kFrameTimes];
}
}

int main(int argc, char** argv) {
    std::string error;
    auto options = app::parseOptions(argc, argv, error);
    if (!options) {
        showPageError(error);
        return 2;
    }
    if (options->content.empty()) options->content = "/content";
    if (options->saveDir.empty()) options->saveDir = "/save";
    WebRun& run = webRun();
    run.liveTrace = !options->trace.empty();
    run.game = std::make_unique<app::Game>(*options);
    if (!run.game->start(error)) {
        showPageError(error);
        return 2;
    }
    run.game->beginRun();
    EM_ASM({
        if (Module.onGameStart) Module.onGameStart();
    });
    // The browser calls the frames after main returns; the game lives as long as the page.
    emscripten_set_main_loop_arg(runFrame, nullptr, 0, 0);
    return 0;
}
