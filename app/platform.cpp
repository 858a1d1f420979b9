#include "app/platform.h"

#include <SDL.h>

#include "engine/animation/animation_system.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/ui_system.h"

namespace app {

namespace {
constexpr const char* kPhysicsSettings = "settings/physics.json";
constexpr const char* kBindings = "input/bindings.json";

bool contentHas(engine::Runtime& rt, const char* path) {
    std::filesystem::path file;
    std::string err;
    return rt.assets().resolve(path, file, err) && std::filesystem::exists(file);
}
}  // namespace

bool installPlatform(engine::Runtime& rt, const Options& options, Platform& out, std::string& error) {
    using namespace engine;
    // Input first: its phase turns devices and replays into actions and pointer events.
    auto& input = rt.addService(std::make_unique<InputSystem>(rt));
    if (contentHas(rt, kBindings) && !input.loadBindings(kBindings, error)) return false;
    auto& ui = rt.addService(std::make_unique<UISystem>(rt));
    ui.setScreenSize({float(options.width), float(options.height)});

    PhysicsSettings physics;
    if (contentHas(rt, kPhysicsSettings) && !loadPhysicsSettings(rt, kPhysicsSettings, physics, error))
        return false;
    rt.addService(std::make_unique<PhysicsWorld>(rt, physics));
    rt.addService(std::make_unique<AnimationSystem>(rt));
    AudioService::install(rt);
    if (!options.headless) input.openControllers();

    InputSystem* in = &input;
    out.applyReplayEvent = [&rt, in](const ReplayEvent& e) {
        using K = ReplayEvent::Kind;
        switch (e.kind) {
            case K::Move: in->injectMove({e.x, e.y}); break;
            case K::Jump: in->injectButton("Jump", e.down); break;
            case K::ScaleUp:
                in->injectButton("ScaleUp", true);
                in->injectButton("ScaleUp", false);
                break;
            case K::ScaleDown:
                in->injectButton("ScaleDown", true);
                in->injectButton("ScaleDown", false);
                break;
            case K::PointerDown: in->injectPointer(PointerPhase::Down, e.x, e.y); break;
            case K::PointerMove: in->injectPointer(PointerPhase::Move, e.x, e.y); break;
            case K::PointerUp: in->injectPointer(PointerPhase::Up, e.x, e.y); break;
            case K::Key:
                if (!in->injectKey(e.name, e.down))
                    log::warning("replay line " + std::to_string(e.line) + ": unknown key \"" + e.name + "\"");
                break;
            case K::Quit: rt.application().quit(); break;
        }
    };
    UISystem* uis = &ui;
    out.pumpEvents = [in, uis]() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) return false;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                uis->setScreenSize({float(e.window.data1), float(e.window.data2)});
            in->handleEvent(e);
        }
        return true;
    };
    out.playerVelocity = [](GameObject& player) {
        auto* body = player.getComponent<RigidBody2D>();
        return body ? body->velocity() : Vec2{};
    };
    return true;
}

}  // namespace app
