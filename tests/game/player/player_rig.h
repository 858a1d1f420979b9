// A small level built in code for the player tests: the physics world with the fixture's
// settings (gravity 30 down, "Ground" and "Player" layers), the animation and input services,
// a floor, and the player as a level has it: "PlayerAndFloater" / "Player" with its body,
// collider, animator, controller, input handler, entity, the ghost and the ground check.
// Input goes through the real input system (actions bound by a PlayerInput component), so a
// press lands in the input phase of the next frame, as a key would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Player/Data/PlayerData.h"
#include "Player/Player.h"
#include "Player/PlayerFSM/PlayerMoveController.h"
#include "Player/PlayerFSM/PlayerState.h"
#include "Player/PlayerInputHandler.h"
#include "Player/PlayerStates/SubStates/PlayerIdleState.h"
#include "Player/PlayerStates/SubStates/PlayerInAirState.h"
#include "Player/PlayerStates/SubStates/PlayerJumpState.h"
#include "Player/PlayerStates/SubStates/PlayerLandState.h"
#include "Player/PlayerStates/SubStates/PlayerMoveState.h"
#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/core/trace.h"
#include "engine/input/bindings.h"
#include "engine/input/input_system.h"
#include "engine/input/player_input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "support/test_runtime.h"

namespace player_test {

using namespace engine;

inline std::filesystem::path fixtureRoot() {
    return std::filesystem::path(RESOLUTE_FIXTURES) / "player";
}

/// The tuning the state tests use unless they change it: 6 u/s, jump 12 u/s, two jumps.
inline PlayerData testData() {
    PlayerData d;
    d.movementVelocity = 6;
    d.jumpVelocity = 12;
    d.maxJumpTimes = 2;
    d.coyoteTime = 0.2f;
    d.variableJumpHeightMultiplier = 0.5f;
    d.groundCheckRadius = 0.15f;
    d.whatIsGround = {"Ground"};
    return d;
}

/// The player's four actions on a few keys, as the bindings file has them.
inline BindingSet testBindings() {
    BindingSet bindings;
    std::string error;
    const Json doc = Json::parse(R"({"format": 1, "actions": {
        "Move": {"kind": "vector", "keys": {"left": ["Left"], "right": ["Right"]}},
        "Jump": {"kind": "button", "keys": ["Space"]},
        "ScaleUp": {"kind": "button", "keys": ["E"]},
        "ScaleDown": {"kind": "button", "keys": ["Q"]}}})");
    EXPECT_TRUE(parseBindings(doc, "test bindings", bindings, error)) << error;
    return bindings;
}

/// Adds a component whose fields are set before its hooks run (as a scene load does), marked
/// as its registered type so that bindings and events find it by name.
template <class C>
C* add(GameObject* o, const char* typeName, const std::function<void(C&)>& setup = {}) {
    auto c = std::make_unique<C>();
    const TypeInfo* type = Registry::instance().find(typeName);
    EXPECT_NE(type, nullptr) << typeName;
    Registry::stamp(*c, type);
    if (setup) setup(*c);
    return static_cast<C*>(o->addComponent(std::move(c)));
}

/// Records the class names of the player states entered, from the trace.
struct StateLog {
    StateLog() {
        trace::setSink([this](std::string_view ev, std::span<const trace::Field> fields) {
            if (ev == "state") names.push_back(fields[0].value.s);
            if (ev == "hit") ++hits;
            if (ev == "sound") sounds.push_back(fields[0].value.s);
            if (ev == "capture") ++captures;
        });
    }
    ~StateLog() { trace::setSink(nullptr); }
    std::vector<std::string> take() { return std::exchange(names, {}); }
    std::vector<std::string> names;
    std::vector<std::string> sounds;
    int hits = 0;
    int captures = 0;
};

struct Rig {
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr float kFeetY = -0.35f;  // the ground check point, just above the feet
    static constexpr float kHalfHeight = 0.45f;

    explicit Rig(PlayerData data = testData(), float inputHoldTime = 0.2f)
        : physics(t.rt.addService(std::make_unique<PhysicsWorld>(t.rt, settings()))),
          animation(AnimationSystem::install(t.rt)),
          input(t.rt.addService(std::make_unique<InputSystem>(t.rt))) {
        input.setBindings(testBindings());

        floor = box("Floor", {0, -0.5f}, {60, 1});
        root = t.rt.createObject("PlayerAndFloater");
        player = t.rt.createObject("Player", root);
        player->setActive(false);  // filled like a scene load: every field before any hook
        player->tag = "Player";
        player->setLayer(physics.layerNamed("Player"));
        player->transform.setLocalPosition({0, kHalfHeight, 0});
        rb =
            add<RigidBody2D>(player, "RigidBody2D", [](RigidBody2D& b) { b.fixedRotation = true; });
        collider = add<BoxCollider2D>(player, "BoxCollider2D", [](BoxCollider2D& c) {
            c.setSize({0.8f, 0.9f});
            c.setFriction(0);
        });
        animator = add<Animator>(player, "Animator", [](Animator& a) {
            a.controller = "animation/player.controller.json";
        });
        auto record = std::make_shared<PlayerData>(std::move(data));
        feet = t.rt.createObject("GroundCheck", player);
        feet->transform.setLocalPosition({0, kFeetY, 0});
        pmc =
            add<PlayerMoveController>(player, "PlayerMoveController", [&](PlayerMoveController& c) {
                c.playerData = record;
                c.groundCheckPoint = feet;
            });
        handler = add<PlayerInputHandler>(player, "PlayerInputHandler", [&](PlayerInputHandler& h) {
            h.inputHoldTime = inputHoldTime;
        });
        add<PlayerInput>(player, "PlayerInput", [&](PlayerInput& p) {
            for (const char* op : {"Move", "Jump", "ScaleUp", "ScaleDown"}) {
                ActionBinding b;
                b.action = op;
                b.target = player;
                b.component = "PlayerInputHandler";
                b.operation = std::string(op) == "Move"   ? "OnMoveInput"
                              : std::string(op) == "Jump" ? "OnJumpInput"
                                                          : "On" + std::string(op);
                p.actions.push_back(b);
            }
        });
        ghost = t.rt.createObject(Player::kGhostName, player);
        ghostAnimator = add<Animator>(ghost, "Animator", [](Animator& a) {
            a.controller = "animation/player.controller.json";
        });
        entity = add<Player>(player, "Player");
        player->setActive(true);
    }

    static PhysicsSettings settings() {
        PhysicsSettings s;
        std::string error;
        testing_support::TestRuntime loader(fixtureRoot());
        EXPECT_TRUE(loadPhysicsSettings(loader.rt, "settings/physics.json", s, error)) << error;
        return s;
    }

    /// A static box on the ground layer.
    GameObject* box(const std::string& name, Vec2 center, Vec2 size) {
        GameObject* o = t.rt.createObject(name);
        o->setLayer(physics.layerNamed("Ground"));
        o->transform.setLocalPosition(Vec3(center));
        add<BoxCollider2D>(o, "BoxCollider2D", [&](BoxCollider2D& c) { c.setSize(size); });
        return o;
    }

    void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) t.rt.runFrame(dt);
    }
    /// Runs frames until the condition holds (false if it never did within the limit).
    bool until(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    /// A frame too short for a physics step: only the logic of the current state runs.
    void logicOnly() { t.rt.runFrame(0.001); }

    /// A fresh press: a held button is let go first, in the same input phase.
    void pressJump() {
        input.injectButton("Jump", false);
        input.injectButton("Jump", true);
    }
    void releaseJump() { input.injectButton("Jump", false); }
    void move(float x) { input.injectValue("Move", {x, 0}); }

    PlayerState* current() const { return pmc->StateMachine().CurrentState(); }
    std::string state() const { return current() ? current()->Name() : "(none)"; }
    int jumpsLeft() const { return pmc->JumpState().JumpTimesLeft(); }
    Vec2 velocity() const { return rb->velocity(); }
    float y() const { return player->transform.position().y; }
    float x() const { return player->transform.position().x; }
    /// Settles on the floor in idle (the first frame initialises the machine).
    void settle() {
        frames(3);
        ASSERT_EQ(state(), "PlayerIdleState");
    }

    StateLog log;
    testing_support::TestRuntime t{fixtureRoot()};
    PhysicsWorld& physics;
    AnimationSystem& animation;
    InputSystem& input;
    GameObject* floor = nullptr;
    GameObject* root = nullptr;
    GameObject* player = nullptr;
    GameObject* feet = nullptr;
    GameObject* ghost = nullptr;
    RigidBody2D* rb = nullptr;
    BoxCollider2D* collider = nullptr;
    Animator* animator = nullptr;
    Animator* ghostAnimator = nullptr;
    PlayerMoveController* pmc = nullptr;
    PlayerInputHandler* handler = nullptr;
    Player* entity = nullptr;
};

}  // namespace player_test
