#include "app/game.h"

#include <SDL.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "GameData.h"
#include "LevelManager.h"
#include "Menu/SavedVolumes.h"
#include "app/content_root.h"
#include "app/platform.h"
#include "app/replay.h"
#include "app/save_dir.h"
#include "app/save_notice.h"
#include "app/trace.h"
#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/core/runtime.h"
#include "engine/core/trace.h"
#include "engine/prefs/preference_store.h"
#include "engine/settings/settings_store.h"

namespace app {

namespace {
constexpr double kHeadlessFrame = 1.0 / 60.0;
// Without --frames a headless run ends this many frames after its replay's last line.
constexpr int kHeadlessTail = 600;
// A windowed frame longer than this (a stall, a breakpoint) counts as this long.
constexpr double kMaxFrameSeconds = 0.1;

// Appends one trace field value in the trace's own number and text style.
void appendValue(std::string& out, const engine::trace::Value& v) {
    using K = engine::trace::Value::Kind;
    switch (v.kind) {
        case K::Int:
            out += std::to_string(v.i);
            break;
        case K::Bool:
            out += v.b ? "true" : "false";
            break;
        case K::Text:
            appendJsonString(out, v.s);
            break;
        case K::Number: {
            if (!std::isfinite(v.d)) {
                out += "null";
                break;
            }
            char buf[64];
            out.append(buf, engine::writeShortest(buf, buf + sizeof buf, v.d));
            break;
        }
    }
}

// The moment the first frame has reached the window (its present returned), on the clock a
// start-up benchmark reads before it starts the game: steady_clock is CLOCK_MONOTONIC on Linux.
void printFirstFrameTime() {
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::printf("first frame shown at %.6f s (monotonic clock)\n", now);
    std::fflush(stdout);
}

// Loads a scene now. Its errors become the one message the caller prints (each line once)
// when the load fails, so they are held back from stderr meanwhile; every other line, and
// every line of a load that works, is printed as usual. The trace gets every line either way.
bool loadHoldingBackErrors(engine::Runtime& rt, const std::string& scene, std::string& errors) {
    const bool printing = engine::log::stderrEnabled();
    engine::log::setStderrEnabled(false);
    std::vector<engine::LogCapture::Line> lines;
    bool loaded = false;
    {
        engine::LogCapture capture;
        loaded = rt.scenes().loadNow(scene);
        lines = capture.lines();
    }
    engine::log::setStderrEnabled(printing);
    for (const auto& l : lines) {
        if (!loaded && l.level == engine::LogLevel::Error) {
            if (errors.find(l.text) == std::string::npos)
                errors += (errors.empty() ? "" : "\n") + l.text;
        } else {
            engine::log::printToStderr(l.level, l.text);
        }
    }
    return loaded;
}
}  // namespace

// Where a run stands between two frames (the browser calls one frame at a time).
struct RunState {
    int limit = -1;          // frames to run; -1: no limit
    int frame = 0;           // the next frame's number
    std::uint64_t last = 0;  // performance counter at the start of the last frame
    bool shotTaken = false;
    bool outputFailed = false;  // an output (screenshot, record, trace, a store) failed
};

struct Game::Impl {
    Options options;
    RunState run;
    std::unique_ptr<engine::Runtime> rt;
    Platform platform;
    std::unique_ptr<TraceWriter> trace;
    std::unique_ptr<ReplayWriter> record;
    std::vector<ReplayEvent> replay;
    std::optional<ReplayCursor> cursor;
    int traceSink = 0;
    std::string line;  // reused for trace lines
    std::function<bool()> stop;

    // The steps of Game::start, in order; each false with a message when it cannot go on.
    bool openReplayTraceAndRecord(std::string& error);
    void traceEveryEvent();
    void writeTraceLine(std::string_view ev, std::span<const engine::trace::Field> fields);
    void createRuntime(const std::string& content, const std::string& saveDir);
    bool installServices(std::string& error);
    bool loadBuildList(std::string& error);
    bool loadStartScene(std::string& error);
};

Game::Game(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

Game::~Game() {
    engine::trace::setSink(nullptr);
    if (impl_->traceSink) engine::log::removeSink(impl_->traceSink);
    impl_->rt.reset();
    if (impl_->trace) impl_->trace->flush();
}

engine::Runtime& Game::runtime() {
    return *impl_->rt;
}

void Game::useReplay(std::vector<ReplayEvent> events) {
    impl_->options.replay.clear();
    impl_->replay = std::move(events);
    impl_->cursor.emplace(impl_->replay);
}

void Game::stopWhen(std::function<bool()> test) {
    impl_->stop = std::move(test);
}

bool Game::start(std::string& error, bool loadFirstScene) {
    Impl& g = *impl_;
    const std::string content = resolveContentRoot(g.options.content, error);
    if (content.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::is_directory(content, ec)) {
        error = "content folder \"" + content + "\" does not exist";
        return false;
    }
    if (!g.openReplayTraceAndRecord(error)) return false;
    const SaveDirChoice save = chooseSaveDir(g.options.saveDir);
    // The trace sees every log line and game event from the first one on.
    if (g.trace) g.traceEveryEvent();
    // Said once, through the log, so it reaches the terminal and the trace alike.
    if (!save.problem.empty()) engine::log::error(save.problem);
    g.createRuntime(content, save.path);
    if (!g.installServices(error) || !g.loadBuildList(error)) return false;
    return !loadFirstScene || g.loadStartScene(error);
}

bool Game::Impl::openReplayTraceAndRecord(std::string& error) {
    if (!options.replay.empty()) {
        auto events = loadReplay(options.replay, error);
        if (!events) return false;
        replay = std::move(*events);
        cursor.emplace(replay);
    }
    if (!options.trace.empty()) {
        trace = std::make_unique<TraceWriter>(options.trace);
        if (!trace->isOpen()) {
            error = trace->error();
            return false;
        }
    }
    if (!options.record.empty()) {
        record = std::make_unique<ReplayWriter>(options.record);
        if (!record->isOpen()) {
            error = record->error();
            return false;
        }
    }
    return true;
}

void Game::Impl::traceEveryEvent() {
    engine::trace::setSink(
        [this](std::string_view ev, std::span<const engine::trace::Field> fields) {
            writeTraceLine(ev, fields);
        });
    traceSink = engine::log::addSink([](engine::LogLevel level, std::string_view msg) {
        engine::trace::event("log", {{"level", engine::logLevelName(level)}, {"msg", msg}});
    });
}

void Game::Impl::writeTraceLine(std::string_view ev, std::span<const engine::trace::Field> fields) {
    if (!trace) return;
    const int frame = rt ? static_cast<int>(std::max<std::int64_t>(0, rt->time().frameCount())) : 0;
    line.clear();
    line += "{\"f\":";
    line += std::to_string(frame);
    line += ",\"ev\":";
    appendJsonString(line, ev);
    for (const auto& f : fields) {
        line += ',';
        appendJsonString(line, f.key);
        line += ':';
        appendValue(line, f.value);
    }
    line += "}";
    trace->line(line);
}

void Game::Impl::createRuntime(const std::string& content, const std::string& saveDir) {
    engine::Runtime::Options ro;
    ro.contentRoot = content;
    ro.saveDir = saveDir;
    ro.headless = options.headless;
    ro.mobile = options.touch;
    ro.seed = options.seed;
    rt = std::make_unique<engine::Runtime>(ro);
    rt->prefs().setObserver([](const std::string& key, int value) {
        engine::trace::event("pref", {{"key", key}, {"value", value}});
    });
    rt->scenes().onSceneActivated = [](engine::Scene& s) {
        engine::trace::event("scene", {{"name", s.name()}});
    };
}

bool Game::Impl::installServices(std::string& error) {
    if (!installPlatform(*rt, options, platform, error)) return false;
    platform.currentRatio = [] { return GameData::Instance().GetResolutionRatio(); };
    rt->addService(std::make_unique<SavedVolumes>(*rt));
    rt->addService(std::make_unique<SaveNotice>(*rt));
    if (record && platform.setRecorder) {
        auto* writer = record.get();
        platform.setRecorder([writer](const ReplayEvent& e) { writer->write(e); });
    }
    return true;
}

bool Game::Impl::loadBuildList(std::string& error) {
    if (!rt->scenes().loadBuildList("build.json", error)) return false;
    if (rt->scenes().buildList().empty()) {
        error = "build.json: the build list names no scene";
        return false;
    }
    return true;
}

bool Game::Impl::loadStartScene(std::string& error) {
    const std::string first =
        options.scene.empty() ? rt->scenes().buildList().front() : options.scene;
    if (rt->scenes().buildIndexOf(first) < 0) {
        error = "scene \"" + first + "\" is not in the build list (build.json)";
        return false;
    }
    std::string errors;
    if (!loadHoldingBackErrors(*rt, first, errors)) {
        error = errors.empty() ? "cannot load scene \"" + first + "\"" : errors;
        return false;
    }
    LevelManager::Instance().ProvideSurvivors(*rt);
    return true;
}

void Game::beginRun() {
    auto& o = impl_->options;
    RunState& r = impl_->run;
    r = RunState{};
    r.limit = o.frames;
    if (r.limit < 0 && o.headless)
        r.limit = (impl_->cursor ? std::max(0, impl_->cursor->lastFrame()) + 1 : 0) + kHeadlessTail;
    r.last = SDL_GetPerformanceCounter();
}

void Game::outputFailure(const std::string& message) {
    engine::log::error(message);
    impl_->run.outputFailed = true;
}

void Game::takeScreenshot() {
    auto& o = impl_->options;
    RunState& r = impl_->run;
    if (o.screenshot.empty() || r.shotTaken) return;
    r.shotTaken = true;
    std::string err;
    if (!impl_->platform.saveScreenshot) {
        outputFailure(o.screenshot + ": no screenshot, nothing is drawn in this build");
    } else if (!impl_->platform.saveScreenshot(o.screenshot, err)) {
        outputFailure(err);
    }
}

bool Game::runOneFrame() {
    auto& o = impl_->options;
    auto& rt = *impl_->rt;
    RunState& r = impl_->run;
    if (r.limit >= 0 && r.frame >= r.limit) return false;
    const int frame = r.frame++;
    if (!o.headless && impl_->platform.pumpEvents && !impl_->platform.pumpEvents()) return false;
    // Replay lines for this frame are applied before the frame's input phase reads them.
    if (impl_->cursor)
        for (const ReplayEvent& e : impl_->cursor->take(frame)) impl_->platform.applyReplayEvent(e);
    double dt = kHeadlessFrame;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (!o.headless && !o.fixedStep && frame > 0)
        dt = std::min(kMaxFrameSeconds,
                      (now - r.last) / static_cast<double>(SDL_GetPerformanceFrequency()));
    r.last = now;
    rt.runFrame(dt);
    if (frame == 0 && o.firstFrameTime) printFirstFrameTime();
    if (o.traceFrames) {
        if (engine::GameObject* p = rt.findWithTag("Player")) {
            engine::Vec3 pos = p->transform.position();
            auto v = impl_->platform.playerVelocity ? impl_->platform.playerVelocity(*p)
                                                    : engine::Vec2{};
            engine::trace::event(
                "frame",
                {{"x", pos.x},
                 {"y", pos.y},
                 {"vx", v.x},
                 {"vy", v.y},
                 {"ratio", impl_->platform.currentRatio ? impl_->platform.currentRatio() : 0}});
        } else {
            engine::trace::event("frame");
        }
    }
    if (frame == o.screenshotFrame) takeScreenshot();
    // An output that cannot be written ends the run: its first failure is reported once and
    // the exit status says so.
    if (r.outputFailed) return false;
    if (impl_->record && !impl_->record->error().empty()) return false;
    if (impl_->trace && !impl_->trace->error().empty()) return false;
    if (rt.application().quitRequested) return false;
    return !(impl_->stop && impl_->stop());
}

int Game::finishRun() {
    auto& rt = *impl_->rt;
    RunState& r = impl_->run;
    if (!r.outputFailed) takeScreenshot();
    rt.prefs().flushIfDirty();
    // Each store has reported its failure once already; the exit status tells it too.
    if (rt.prefs().writeFailed()) r.outputFailed = true;
    if (auto* settings = rt.service<engine::SettingsStore>()) {
        settings->flushIfDirty();
        if (settings->writeFailed()) r.outputFailed = true;
    }
    if (impl_->record && !impl_->record->close()) outputFailure(impl_->record->error());
    if (impl_->trace) {
        // The trace's own failure cannot be written to the trace: it goes to stderr alone.
        engine::trace::setSink(nullptr);
        if (!impl_->trace->close()) outputFailure(impl_->trace->error());
    }
    return r.outputFailed ? kExitOutputFailed : 0;
}

void Game::flushTrace() {
    if (impl_->trace) impl_->trace->flush();
}

int Game::framesPlayed() const {
    return impl_->run.frame;
}

double Game::secondsSinceFrameStart() const {
    return (SDL_GetPerformanceCounter() - impl_->run.last) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

int Game::run() {
    auto& rt = *impl_->rt;
    beginRun();
    while (runOneFrame()) {
        if (impl_->options.headless) continue;
        // Pace to the target frame rate with a sleep; vsync (when on) does the rest.
        const double target = 1.0 / std::max(1, rt.time().targetFrameRate());
        const double spent = secondsSinceFrameStart();
        if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
    }
    return finishRun();
}

}  // namespace app
