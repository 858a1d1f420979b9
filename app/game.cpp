#include "app/game.h"

#include <SDL.h>

#include <charconv>
#include <cmath>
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
    auto& o = impl_->options;
    namespace fs = std::filesystem;
    const std::string content = resolveContentRoot(o.content, error);
    if (content.empty()) return false;
    std::error_code ec;
    if (!fs::is_directory(content, ec)) {
        error = "content folder \"" + content + "\" does not exist";
        return false;
    }
    if (!o.replay.empty()) {
        auto events = loadReplay(o.replay, error);
        if (!events) return false;
        impl_->replay = std::move(*events);
        impl_->cursor.emplace(impl_->replay);
    }
    if (!o.trace.empty()) {
        impl_->trace = std::make_unique<TraceWriter>(o.trace);
        if (!impl_->trace->isOpen()) {
            error = impl_->trace->error();
            return false;
        }
    }
    if (!o.record.empty()) {
        impl_->record = std::make_unique<ReplayWriter>(o.record);
        if (!impl_->record->isOpen()) {
            error = impl_->record->error();
            return false;
        }
    }
    const SaveDirChoice save = chooseSaveDir(o.saveDir);
    const std::string& saveDir = save.path;

    engine::Runtime::Options ro;
    ro.contentRoot = content;
    ro.saveDir = saveDir;
    ro.headless = o.headless;
    ro.mobile = o.touch;
    ro.seed = o.seed;

    // The trace sees every log line and game event from the first one on.
    if (impl_->trace) {
        auto* self = impl_.get();
        engine::trace::setSink(
            [self](std::string_view ev, std::span<const engine::trace::Field> fields) {
                if (!self->trace) return;
                const int frame =
                    self->rt
                        ? static_cast<int>(std::max<std::int64_t>(0, self->rt->time().frameCount()))
                        : 0;
                std::string& l = self->line;
                l.clear();
                l += "{\"f\":";
                l += std::to_string(frame);
                l += ",\"ev\":";
                appendJsonString(l, ev);
                for (const auto& f : fields) {
                    l += ',';
                    appendJsonString(l, f.key);
                    l += ':';
                    appendValue(l, f.value);
                }
                l += "}";
                self->trace->line(l);
            });
        impl_->traceSink = engine::log::addSink([](engine::LogLevel level, std::string_view msg) {
            engine::trace::event("log", {{"level", engine::logLevelName(level)}, {"msg", msg}});
        });
    }

    // Said once, through the log, so it reaches the terminal and the trace alike.
    if (!save.problem.empty()) engine::log::error(save.problem);
    impl_->rt = std::make_unique<engine::Runtime>(ro);
    auto& rt = *impl_->rt;
    rt.prefs().setObserver([](const std::string& key, int value) {
        engine::trace::event("pref", {{"key", key}, {"value", value}});
    });
    rt.scenes().onSceneActivated = [](engine::Scene& s) {
        engine::trace::event("scene", {{"name", s.name()}});
    };
    if (!installPlatform(rt, o, impl_->platform, error)) return false;
    impl_->platform.currentRatio = [] { return GameData::Instance().GetResolutionRatio(); };
    rt.addService(std::make_unique<SavedVolumes>(rt));
    rt.addService(std::make_unique<SaveNotice>(rt));
    if (impl_->record && impl_->platform.setRecorder) {
        auto* writer = impl_->record.get();
        impl_->platform.setRecorder([writer](const ReplayEvent& e) { writer->write(e); });
    }

    if (!rt.scenes().loadBuildList("build.json", error)) return false;
    if (rt.scenes().buildList().empty()) {
        error = "build.json: the build list names no scene";
        return false;
    }
    if (!loadFirstScene) return true;
    const std::string first = o.scene.empty() ? rt.scenes().buildList().front() : o.scene;
    if (rt.scenes().buildIndexOf(first) < 0) {
        error = "scene \"" + first + "\" is not in the build list (build.json)";
        return false;
    }
    // The load's errors become the one message the caller prints: held back from stderr here
    // (the trace still gets every line), so each is printed once.
    const bool printing = engine::log::stderrEnabled();
    engine::log::setStderrEnabled(false);
    std::vector<engine::LogCapture::Line> lines;
    bool loaded = false;
    {
        engine::LogCapture capture;
        loaded = rt.scenes().loadNow(first);
        lines = capture.lines();
    }
    engine::log::setStderrEnabled(printing);
    std::string errors;
    for (const auto& l : lines) {
        if (!loaded && l.level == engine::LogLevel::Error) {
            if (errors.find(l.text) == std::string::npos)
                errors += (errors.empty() ? "" : "\n") + l.text;
        } else {
            engine::log::printToStderr(l.level, l.text);
        }
    }
    if (!loaded) {
        error = errors.empty() ? "cannot load scene \"" + first + "\"" : errors;
        return false;
    }
    LevelManager::Instance().ProvideSurvivors(rt);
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
