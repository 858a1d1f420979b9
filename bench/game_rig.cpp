/*
 * Sets up a headless game on a temporary save folder, loads scenes into it and times the parts of
 * each frame. The constructor installs a clock service ahead of the others, then either the full
 * platform or a set without the renderer, then the save and the build list; it stops at the first
 * error. During a frame the clock and an optional marker component write time stamps into the rig,
 * and once the frame is over the rig turns them into phase lengths.
 */
#include "bench/game_rig.h"

#include <unistd.h>

#include <atomic>
#include <cctype>

#include "app/options.h"
#include "engine/animation/animation_system.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"

namespace bench {

namespace fs = std::filesystem;

std::vector<std::string> shippedLevels(const std::vector<std::string>& buildList) {
    std::vector<std::string> out;
    for (const std::string& name : buildList) {
        // The length test drops a bare "Level", which would otherwise pass with no digits to
        // check. "Level12" is kept; "Level2b" is not.
        if (name.size() <= 5 || name.compare(0, 5, "Level") != 0) continue;
        bool digits = true;
        for (std::size_t i = 5; i < name.size(); ++i)
            digits = digits && std::isdigit(static_cast<unsigned char>(name[i]));
        if (digits) out.push_back(name);
    }
    return out;
}

fs::path shippedContent() {
    return fs::path(RESOLUTE_SOURCE_DIR) / "content";
}

TempFolder::TempFolder(const std::string& stem) {
    static std::atomic<int> n{0};
    // The process id separates programs running at once and the counter separates folders within
    // one, as in resolute-bench-save-4711-0.
    path_ = fs::temp_directory_path() /
            ("resolute-" + stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    // A process id can come round again, so a folder left by an earlier run is emptied before use.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    fs::remove_all(path_, ec);
}

// First of the services, so its hooks open each phase they mark.
struct PhaseClock : engine::Service {
    explicit PhaseClock(GameRig& rig) : rig(rig) {}
    void onLateFrame() override { rig.lateStart_ = now(); }
    void onDraw() override { rig.drawStart_ = now(); }
    void onEndOfFrame() override { rig.drawEnd_ = now(); }
    GameRig& rig;
};

// The last component of the active scene: its frame hook ends the frame-hooks phase.
struct HooksEndMark : engine::Component {
    // Runs after the frame hooks of components ahead of it, so the stamp marks their end only
    // while this component stays last in the scene.
    void onFrame() override { rig->hooksEnd_ = now(); }
    GameRig* rig = nullptr;
};

namespace {
constexpr const char* kPhysicsSettings = "settings/physics.json";
constexpr const char* kBindings = "input/bindings.json";

// The executable's services without the renderer, in the same order (app/platform.cpp).
bool installWithoutDrawing(engine::Runtime& rt, const RigOptions& o, std::string& error) {
    using namespace engine;
    auto& input = rt.addService(std::make_unique<InputSystem>(rt));
    if (!input.loadBindings(kBindings, error)) return false;
    auto& ui = rt.addService(std::make_unique<UISystem>(rt));
    ui.setScreenSize({float(o.width), float(o.height)});
    PhysicsSettings physics;
    if (!loadPhysicsSettings(rt, kPhysicsSettings, physics, error)) return false;
    rt.addService(std::make_unique<PhysicsWorld>(rt, physics));
    rt.addService(std::make_unique<AnimationSystem>(rt));
    AudioService::install(rt);
    return true;
}
}  // namespace

GameRig::GameRig(RigOptions options) : options_(std::move(options)), save_("bench-save") {
    engine::log::setStderrEnabled(false);
    if (options_.content.empty()) options_.content = shippedContent();
    engine::Runtime::Options ro;
    ro.contentRoot = options_.content;
    ro.saveDir = save_.path();
    ro.headless = true;
    ro.seed = options_.seed;
    rt_ = std::make_unique<engine::Runtime>(ro);
    // Must come before the other services are added, or their work would fall ahead of the stamps
    // that open the phases.
    rt_->addService(std::make_unique<PhaseClock>(*this));
    if (options_.draw) {
        app::Options ao;
        ao.headless = true;
        ao.width = options_.width;
        ao.height = options_.height;
        ao.saveDir = save_.path().string();
        ao.seed = options_.seed;
        // On failure the constructor returns with error_ set and input_ still null, so callers
        // check ok() before using the rig.
        if (!app::installPlatform(*rt_, ao, platform_, error_)) return;
        renderer_ = rt_->service<engine::Renderer>();
    } else if (!installWithoutDrawing(*rt_, options_, error_)) {
        return;
    }
    input_ = rt_->service<engine::InputSystem>();
    if (options_.unlockAllRatios) {
        for (const char* key : {"16x", "8x", "4x", "2x", "1x"}) rt_->prefs().setInt(key, 1);
        rt_->prefs().save();
    }
    if (!rt_->scenes().loadBuildList("build.json", error_)) return;
    levels_ = shippedLevels(rt_->scenes().buildList());
}

GameRig::~GameRig() {
    // Members are destroyed in reverse order, which would take platform_ and the time stamps
    // before rt_. Resetting it here lets the runtime shut down while these and the save folder
    // still exist.
    rt_.reset();
}

bool GameRig::load(const std::string& scene, double* seconds) {
    // Output to stderr is off, so the log is captured and its last line serves as the reason when
    // loading fails.
    engine::LogCapture capture;
    const double start = now();
    engine::Scene* s = rt_->scenes().loadNow(scene);
    if (seconds) *seconds = now() - start;
    if (!s) {
        error_ = capture.lines().empty() ? "cannot load scene \"" + scene + "\""
                                         : capture.lines().back().text;
        return false;
    }
    return true;
}

void GameRig::markPhases() {
    engine::GameObject* o = rt_->createObject("Bench Phase Mark");
    o->addComponent<HooksEndMark>()->rig = this;
}

void GameRig::frame() {
    // Cleared each frame, so a hook that does not run leaves 0 and its phase reads 0 instead of
    // using an old stamp.
    hooksEnd_ = lateStart_ = drawStart_ = drawEnd_ = 0;
    auto* audio = rt_->service<engine::AudioService>();
    // The device keeps a running total, so this frame's share is the difference between the
    // readings before and after.
    const double mixedBefore = audio ? audio->device().mixingSeconds() : 0;
    const double start = now();
    rt_->runFrame(1.0 / 60.0);
    const double end = now();
    phases_.audio = audio ? audio->device().mixingSeconds() - mixedBefore : 0;
    phases_.total = end - start;
    // From the marker's stamp to the start of the late services: stamps of 10.002 and 10.003 give
    // 1 ms. Without the marker hooksEnd_ stays 0 and so does the result.
    phases_.tasks = hooksEnd_ > 0 && lateStart_ > hooksEnd_ ? lateStart_ - hooksEnd_ : 0;
    phases_.late = drawStart_ > lateStart_ ? drawStart_ - lateStart_ : 0;
    // The draw hooks may be called without a renderer too, so the time counts only when there is
    // one.
    phases_.draw = renderer_ && drawEnd_ > drawStart_ ? drawEnd_ - drawStart_ : 0;
}

}  // namespace bench
