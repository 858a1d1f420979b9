#include "app/game.h"

#include <SDL.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>

#include "GameData.h"
#include "LevelManager.h"
#include "Menu/SavedVolumes.h"
#include "app/platform.h"
#include "app/replay.h"
#include "app/save_notice.h"
#include "app/trace.h"
#include "engine/core/log.h"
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
        case K::Int: out += std::to_string(v.i); break;
        case K::Bool: out += v.b ? "true" : "false"; break;
        case K::Text: appendJsonString(out, v.s); break;
        case K::Number: {
            if (!std::isfinite(v.d)) {
                out += "null";
                break;
            }
            char buf[64];
            auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v.d);
            out.append(buf, p);
            break;
        }
    }
}
}  // namespace

std::string defaultContentRoot() {
    if (const char* env = std::getenv("RESOLUTE_CONTENT")) return env;
    return std::string(RESOLUTE_SOURCE_DIR) + "/content";
}

struct Game::Impl {
    Options options;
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

Game::Game(Options options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }

Game::~Game() {
    engine::trace::setSink(nullptr);
    if (impl_->traceSink) engine::log::removeSink(impl_->traceSink);
    impl_->rt.reset();
    if (impl_->trace) impl_->trace->flush();
}

engine::Runtime& Game::runtime() { return *impl_->rt; }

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
    const std::string content = o.content.empty() ? defaultContentRoot() : o.content;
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
    std::string saveDir = o.saveDir;
    if (saveDir.empty()) {
        if (char* pref = SDL_GetPrefPath("Resolute", "Resolute")) {
            saveDir = pref;
            SDL_free(pref);
        } else {
            saveDir = (fs::temp_directory_path() / "resolute-save").string();
        }
    }

    engine::Runtime::Options ro;
    ro.contentRoot = content;
    ro.saveDir = saveDir;
    ro.headless = o.headless;
    ro.mobile = o.touch;
    ro.seed = o.seed;

    // The trace sees every log line and game event from the first one on.
    if (impl_->trace) {
        auto* self = impl_.get();
        engine::trace::setSink([self](std::string_view ev, std::span<const engine::trace::Field> fields) {
            if (!self->trace) return;
            const int frame = self->rt ? static_cast<int>(std::max<std::int64_t>(0, self->rt->time().frameCount())) : 0;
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

int Game::run() {
    auto& o = impl_->options;
    auto& rt = *impl_->rt;
    int limit = o.frames;
    if (limit < 0 && o.headless)
        limit = (impl_->cursor ? std::max(0, impl_->cursor->lastFrame()) + 1 : 0) + kHeadlessTail;
    std::uint64_t last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    int shotFrame = o.screenshotFrame;
    bool shotTaken = false;
    // An output that cannot be written ends the run: its first failure is reported once and
    // the exit status says so.
    bool outputFailed = false;
    auto outputFailure = [&](const std::string& message) {
        engine::log::error(message);
        outputFailed = true;
    };
    auto takeShot = [&]() {
        if (o.screenshot.empty() || shotTaken) return;
        shotTaken = true;
        std::string err;
        if (!impl_->platform.saveScreenshot) {
            outputFailure(o.screenshot + ": no screenshot, nothing is drawn in this build");
        } else if (!impl_->platform.saveScreenshot(o.screenshot, err)) {
            outputFailure(err);
        }
    };
    auto outputsFine = [&]() {
        if (impl_->record && !impl_->record->error().empty()) return false;
        return !(impl_->trace && !impl_->trace->error().empty());
    };
    for (int frame = 0; limit < 0 || frame < limit; ++frame) {
        if (!o.headless && impl_->platform.pumpEvents && !impl_->platform.pumpEvents()) break;
        // Replay lines for this frame are applied before the frame's input phase reads them.
        if (impl_->cursor)
            for (const ReplayEvent& e : impl_->cursor->take(frame)) impl_->platform.applyReplayEvent(e);
        double dt = kHeadlessFrame;
        if (!o.headless) {
            std::uint64_t now = SDL_GetPerformanceCounter();
            dt = std::min(kMaxFrameSeconds, (now - last) / freq);
            if (frame == 0) dt = kHeadlessFrame;
            last = now;
        }
        rt.runFrame(dt);
        if (o.traceFrames) {
            if (engine::GameObject* p = rt.findWithTag("Player")) {
                engine::Vec3 pos = p->transform.position();
                auto v = impl_->platform.playerVelocity ? impl_->platform.playerVelocity(*p) : engine::Vec2{};
                engine::trace::event("frame", {{"x", pos.x}, {"y", pos.y}, {"vx", v.x}, {"vy", v.y},
                                               {"ratio", impl_->platform.currentRatio ? impl_->platform.currentRatio() : 0}});
            } else {
                engine::trace::event("frame");
            }
        }
        if (frame == shotFrame) takeShot();
        if (outputFailed || !outputsFine()) break;
        if (rt.application().quitRequested) break;
        if (impl_->stop && impl_->stop()) break;
        if (!o.headless) {
            // Pace to the target frame rate with a sleep; vsync (when on) does the rest.
            const double target = 1.0 / std::max(1, rt.time().targetFrameRate());
            double spent = (SDL_GetPerformanceCounter() - last) / freq;
            if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
        }
    }
    if (!outputFailed) takeShot();
    rt.prefs().flushIfDirty();
    // Each store has reported its failure once already; the exit status tells it too.
    if (rt.prefs().writeFailed()) outputFailed = true;
    if (auto* settings = rt.service<engine::SettingsStore>()) {
        settings->flushIfDirty();
        if (settings->writeFailed()) outputFailed = true;
    }
    if (impl_->record && !impl_->record->close()) outputFailure(impl_->record->error());
    if (impl_->trace) {
        // The trace's own failure cannot be written to the trace: it goes to stderr alone.
        engine::trace::setSink(nullptr);
        if (!impl_->trace->close()) outputFailure(impl_->trace->error());
    }
    return outputFailed ? kExitOutputFailed : 0;
}

}  // namespace app
