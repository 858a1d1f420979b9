#include "app/platform.h"

#include <SDL.h>

#include "engine/animation/animation_system.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/string_table.h"
#include "engine/ui/ui_system.h"

namespace app {

namespace {
using namespace engine;

constexpr const char* kPhysicsSettings = "settings/physics.json";
constexpr const char* kBindings = "input/bindings.json";
constexpr const char* kStrings = "text/strings.json";
// Controller layouts SDL does not know built in: the file shipped with the content, then the
// player's own one in the save folder (loaded last, so its lines win).
constexpr const char* kControllerMappings = "input/gamecontrollerdb.txt";
constexpr const char* kUserControllerMappings = "gamecontrollerdb.txt";
constexpr const char* kWindowIcon = "icons/64.png";

using Recorder = std::function<void(const ReplayEvent&)>;

// Links go to the system's browser through SDL; headless runs (tests, CI) open nothing.
bool openLinkWithSystem(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        log::warning("cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool openNoLinkHeadless(const std::string& url) {
    log::info("headless run: the link " + url + " is not opened");
    return false;
}

bool contentHas(Runtime& rt, const char* path) {
    std::filesystem::path file;
    std::string err;
    return rt.assets().resolve(path, file, err) && std::filesystem::exists(file);
}

// ---- the services, in the order their phases run ---------------------------------------------

InputSystem* addInput(Runtime& rt, std::string& error) {
    auto& input = rt.addService(std::make_unique<InputSystem>(rt));
    if (contentHas(rt, kBindings) && !input.loadBindings(kBindings, error)) return nullptr;
    return &input;
}

bool addPhysics(Runtime& rt, std::string& error) {
    PhysicsSettings physics;
    if (contentHas(rt, kPhysicsSettings) &&
        !loadPhysicsSettings(rt, kPhysicsSettings, physics, error))
        return false;
    rt.addService(std::make_unique<PhysicsWorld>(rt, physics));
    return true;
}

// A headless run without drawing plays the same game: nothing drawn feeds back into play.
// `screen` stays null then; false only when the renderer cannot start.
bool addRenderer(Runtime& rt, const Options& options, Renderer*& screen, std::string& error) {
    screen = nullptr;
    if (!options.draw && options.headless) return true;
    Renderer::Options ro;
    ro.width = options.width;
    ro.height = options.height;
    ro.window = !options.headless;
    ro.fullscreen = options.fullscreen;
    parsePresentMode(options.present, ro.present);  // checked by the option parser
    auto renderer = Renderer::create(rt, ro, error);
    if (!renderer) return false;
    screen = &rt.addService(std::move(renderer));
    return true;
}

// Every text a player reads, in the language the player chose.
bool addStrings(Runtime& rt, const SettingsStore& settings, std::string& error) {
    auto& strings = rt.addService(std::make_unique<StringTable>());
    if (contentHas(rt, kStrings)) {
        Json doc;
        if (!SceneLoader::readJsonFile(rt, kStrings, doc, error) ||
            !strings.loadJson(doc, kStrings, error))
            return false;
    }
    strings.setLanguage(settings.getString(SettingsStore::kLanguage, strings.language()));
    return true;
}

void applyDisplaySettings(Renderer& screen, const SettingsStore& settings, const Options& options) {
    screen.setIntegerScaling(settings.getBool(SettingsStore::kIntegerScaling, false));
    if (!options.fullscreen && settings.getBool(SettingsStore::kFullscreen, false))
        screen.setFullscreen(true);
}

void openControllers(Runtime& rt, InputSystem& input) {
    std::vector<std::filesystem::path> mappings;
    std::filesystem::path shipped;
    std::string ignored;
    if (rt.assets().resolve(kControllerMappings, shipped, ignored)) mappings.push_back(shipped);
    if (!rt.prefs().filePath().empty())
        mappings.push_back(rt.prefs().filePath().parent_path() / kUserControllerMappings);
    input.openControllers(mappings);
}

void setWindowIcon(Runtime& rt, Renderer& screen) {
    if (!contentHas(rt, kWindowIcon)) return;
    std::filesystem::path iconFile;
    std::string iconError;
    rt.assets().resolve(kWindowIcon, iconFile, iconError);
    if (auto icon = Texture::loadPng(iconFile, iconError))
        screen.setWindowIcon(*icon);
    else
        log::warning(iconError);
}

// ---- replays and recording -------------------------------------------------------------------

void applyReplayEvent(Runtime& rt, InputSystem& in, const ReplayEvent& e) {
    using K = ReplayEvent::Kind;
    switch (e.kind) {
        case K::Move:
            in.injectMove({e.x, e.y});
            break;
        case K::Jump:
            in.injectButton("Jump", e.down);
            break;
        case K::ScaleUp:
            in.injectButton("ScaleUp", true);
            in.injectButton("ScaleUp", false);
            break;
        case K::ScaleDown:
            in.injectButton("ScaleDown", true);
            in.injectButton("ScaleDown", false);
            break;
        case K::PointerDown:
            in.injectPointer(PointerPhase::Down, e.x, e.y);
            break;
        case K::PointerMove:
            in.injectPointer(PointerPhase::Move, e.x, e.y);
            break;
        case K::PointerUp:
            in.injectPointer(PointerPhase::Up, e.x, e.y);
            break;
        case K::Key:
            if (!in.injectKey(e.name, e.down))
                log::warning("replay line " + std::to_string(e.line) + ": unknown key \"" + e.name +
                             "\"");
            break;
        case K::Quit:
            rt.application().quit();
            break;
        case K::Pad:
            if (!in.injectControllerButton(e.name, e.down))
                log::warning("replay line " + std::to_string(e.line) +
                             ": unknown controller button \"" + e.name + "\"");
            break;
    }
}

// Pointer lines of a recording come straight from the window's mouse and touch events.
void recordWindowPointer(const Platform& out, const SDL_Event& e) {
    using K = ReplayEvent::Kind;
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT)
        out.recordPointer(K::PointerDown, float(e.button.x), float(e.button.y));
    else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT)
        out.recordPointer(K::PointerUp, float(e.button.x), float(e.button.y));
    else if (e.type == SDL_MOUSEMOTION && (e.motion.state & SDL_BUTTON_LMASK))
        out.recordPointer(K::PointerMove, float(e.motion.x), float(e.motion.y));
}

// A resized window changes nothing of the frame: the renderer letterboxes it and maps the
// pointer back to frame pixels, and the interface lays out for the frame.
bool pumpWindowEvents(InputSystem& in, const Platform& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) return false;
        if (out.recordPointer) recordWindowPointer(out, e);
        in.handleEvent(e);
    }
    return true;
}

// --record writes what the actions did, frame by frame, in the replay format.
void recordActions(Runtime& rt, InputSystem& in, std::shared_ptr<Recorder> recorder) {
    auto frameNow = [&rt] {
        return static_cast<int>(std::max<std::int64_t>(0, rt.time().frameCount()));
    };
    in.subscribe("Move", [recorder, frameNow](const InputContext& c) {
        if (c.started()) return;  // Performed follows at once with the same value
        ReplayEvent e;
        e.frame = frameNow();
        e.kind = ReplayEvent::Kind::Move;
        e.x = c.value.x;
        e.y = c.value.y;
        (*recorder)(e);
    });
    in.subscribe("Jump", [recorder, frameNow](const InputContext& c) {
        if (c.started()) return;
        ReplayEvent e;
        e.frame = frameNow();
        e.kind = ReplayEvent::Kind::Jump;
        e.down = c.performed();
        (*recorder)(e);
    });
    for (const char* action : {"ScaleUp", "ScaleDown"}) {
        const bool up = std::string_view(action) == "ScaleUp";
        in.subscribe(action, [recorder, frameNow, up](const InputContext& c) {
            if (!c.performed()) return;
            ReplayEvent e;
            e.frame = frameNow();
            e.kind = up ? ReplayEvent::Kind::ScaleUp : ReplayEvent::Kind::ScaleDown;
            (*recorder)(e);
        });
    }
}

void recordPointer(Runtime& rt, const Recorder& recorder, ReplayEvent::Kind kind, float x,
                   float y) {
    if (!recorder) return;
    ReplayEvent e;
    // The pointer is applied in the input phase of the coming frame.
    e.frame = static_cast<int>(rt.time().frameCount() + 1);
    e.kind = kind;
    e.x = x;
    e.y = y;
    recorder(e);
}

void connectInputHooks(Runtime& rt, InputSystem& input, Platform& out) {
    InputSystem* in = &input;
    out.applyReplayEvent = [&rt, in](const ReplayEvent& e) { applyReplayEvent(rt, *in, e); };
    const Platform* self = &out;
    out.pumpEvents = [in, self] { return pumpWindowEvents(*in, *self); };
    auto recorder = std::make_shared<Recorder>();
    out.setRecorder = [&rt, in, recorder](Recorder write) {
        *recorder = std::move(write);
        recordActions(rt, *in, recorder);
    };
    out.recordPointer = [&rt, recorder](ReplayEvent::Kind kind, float x, float y) {
        recordPointer(rt, *recorder, kind, x, y);
    };
}
}  // namespace

bool installPlatform(Runtime& rt, const Options& options, Platform& out, std::string& error) {
    // Input first: its phase turns devices and replays into actions and pointer events.
    InputSystem* input = addInput(rt, error);
    if (!input) return false;
    rt.addService(std::make_unique<UISystem>(rt))
        .setScreenSize({float(options.width), float(options.height)});
    if (!addPhysics(rt, error)) return false;
    rt.addService(std::make_unique<AnimationSystem>(rt));
    AudioService::install(rt);
    // Drawing comes last: it shows what animation and the interface wrote this frame.
    Renderer* screen = nullptr;
    if (!addRenderer(rt, options, screen, error)) return false;

    // The player's own options and controls, beside the preference file, over the defaults.
    auto& settings = rt.addService(std::make_unique<SettingsStore>(
        rt.prefs().filePath().parent_path(), rt.prefs().sharedWithAnotherCopy()));
    input->setBindings(settings.withControls(input->bindings()));
    if (!addStrings(rt, settings, error)) return false;
    if (screen) {
        applyDisplaySettings(*screen, settings, options);
        out.saveScreenshot = [screen](const std::string& path, std::string& err) {
            return screen->saveScreenshot(path, err);
        };
    }
    if (!options.headless) {
        openControllers(rt, *input);
        if (screen) setWindowIcon(rt, *screen);
    }
    rt.application().urlOpener = options.headless ? openNoLinkHeadless : openLinkWithSystem;

    connectInputHooks(rt, *input, out);
    out.playerVelocity = [](GameObject& player) {
        auto* body = player.getComponent<RigidBody2D>();
        return body ? body->velocity() : Vec2{};
    };
    return true;
}

}  // namespace app
