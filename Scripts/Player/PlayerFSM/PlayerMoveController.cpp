/*
 * Drives the five movement states and gives them their shared tools. onCreated builds the states
 * around one tuning record, onFirstFrame gathers the components they use, and only if all are
 * found does it set ready and enter the idle state. From then on each frame and physics step goes
 * to the current state, provided moveEnabled is true as well. The states act back through the
 * velocity, turning and ground test methods here.
 */
#include "Player/PlayerFSM/PlayerMoveController.h"

#include <cmath>

#include "Player/PlayerInputHandler.h"
#include "Player/PlayerStates/SubStates/PlayerIdleState.h"
#include "Player/PlayerStates/SubStates/PlayerInAirState.h"
#include "Player/PlayerStates/SubStates/PlayerJumpState.h"
#include "Player/PlayerStates/SubStates/PlayerLandState.h"
#include "Player/PlayerStates/SubStates/PlayerMoveState.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

// The operations are registered by name so that scene and animation data can reach them without a
// C++ caller.
static engine::Registration<PlayerMoveController> playerMoveControllerRegistration(
    "PlayerMoveController",
    "The player's movement: runs the current player state and offers it velocity, turning and "
    "the ground test",
    [](auto& t) {
        t.field("playerData", &PlayerMoveController::playerData,
                "content path of the tuning record (data/player/NAME.json)");
        t.field("groundCheckPoint", &PlayerMoveController::groundCheckPoint,
                "the object at the player's feet where the ground test circle is centred");
        t.field("moveEnabled", &PlayerMoveController::moveEnabled,
                "when false the current state is not updated at all");
        t.op("AnimationTrigger", &PlayerMoveController::AnimationTrigger);
        t.op("AnimationFinishedTrigger", &PlayerMoveController::AnimationFinishedTrigger);
        t.op("SetEnable", &PlayerMoveController::SetEnable);
    });

namespace {
// The half turn about y that mirrors the player.
constexpr float kHalfTurnDegrees = 180.0f;
constexpr float kFullTurnDegrees = 360.0f;
}  // namespace

// Constructor and destructor are defined here, where the state classes are complete types; the
// header only declares them, and unique_ptr cannot delete an incomplete type.
PlayerMoveController::PlayerMoveController() = default;
PlayerMoveController::~PlayerMoveController() = default;

void PlayerMoveController::onCreated() {
    // The states keep a plain pointer to this record, so data must hold it for as long as they
    // live and must not be pointed at another record later.
    data = playerData;
    if (!data) {
        engine::log::error("PlayerMoveController on \"" + gameObject().path() +
                           "\": no playerData set; the player moves with the record's defaults");
        data = std::make_shared<const PlayerData>();
    }
    // Made once, in this order, for the whole life of the player.
    idleState = std::make_unique<PlayerIdleState>(*this, stateMachine, *data, "idle");
    moveState = std::make_unique<PlayerMoveState>(*this, stateMachine, *data, "move");
    // Shares the bool "inAir" with the in-air state. A change between the two turns it off in Exit
    // and on again in Enter, so it ends true; entering before leaving would end with it false.
    jumpState = std::make_unique<PlayerJumpState>(*this, stateMachine, *data, "inAir");
    landState = std::make_unique<PlayerLandState>(*this, stateMachine, *data, "land");
    inAirState = std::make_unique<PlayerInAirState>(*this, stateMachine, *data, "inAir");
}

void PlayerMoveController::onFirstFrame() {
    anim = gameObject().getComponent<engine::Animator>();
    inputHandler = gameObject().getComponent<PlayerInputHandler>();
    rb = gameObject().getComponent<engine::RigidBody2D>();
    physics = runtime().service<engine::PhysicsWorld>();
    facingDirection = 1;
    // Everything missing is gathered first, so one error names it all.
    std::string missing;
    if (!anim) missing += " an Animator";
    if (!inputHandler) missing += " a PlayerInputHandler";
    if (!rb) missing += " a RigidBody2D";
    if (!groundCheckPoint) missing += " a groundCheckPoint";
    if (!physics) missing += " a physics world";
    if (!missing.empty()) {
        engine::log::error("PlayerMoveController on \"" + gameObject().path() +
                           "\": the player cannot move without" + missing);
        return;
    }
    // An unknown ground layer leaves ready false, and the player then never enters a state.
    if (!resolveGroundMask()) return;
    ready = true;
    // Must come after the lookups above, since entering a state sets a bool through Anim().
    stateMachine.Initialize(idleState.get());
}

// Builds the bit mask that CheckGrounded filters with, one bit per named layer: layers 3 and 6
// give 8 + 64 = 72. An empty list succeeds with a mask of 0, while a single unknown name fails the
// whole call.
bool PlayerMoveController::resolveGroundMask() {
    groundMask = 0;
    for (const std::string& name : data->whatIsGround) {
        int layer = physics->layerNamed(name);
        if (layer < 0) {
            engine::log::error(
                (data->assetPath.empty() ? std::string("player data") : data->assetPath) +
                ": whatIsGround: no physics layer named \"" + name +
                "\" (see settings/physics.json)");
            return false;
        }
        groundMask |= 1u << layer;
    }
    return true;
}

void PlayerMoveController::onFrame() {
    // ready is tested first because CurrentState() is null until Initialize has run.
    if (ready && moveEnabled) stateMachine.CurrentState()->LogicUpdate();
}

void PlayerMoveController::onPhysicsStep() {
    if (ready && moveEnabled) stateMachine.CurrentState()->PhysicsUpdate();
}

void PlayerMoveController::SetVelocityX(float velocity) {
    if (!rb) return;
    workspace = {velocity, rb->velocity().y};
    rb->setVelocity(workspace);
}

void PlayerMoveController::SetVelocityY(float velocity) {
    if (!rb) return;
    workspace = {rb->velocity().x, velocity};
    rb->setVelocity(workspace);
}

// The direction gives only the heading: (3, 4) with speed 10 has length 5, becomes (0.6, 0.8) and
// sets (6, 8).
void PlayerMoveController::SetVelocity(float velocity, engine::Vec2 direction) {
    if (!rb) return;
    const float length = direction.length();
    // The length test also keeps a zero vector from being divided by zero.
    workspace = length > kMinDirectionLength ? direction / length : engine::Vec2{0, 0};
    workspace = workspace * velocity;
    rb->setVelocity(workspace);
}

// Expects -1, 0 or +1. A value such as 2 would never equal the facing, so every call would turn
// the player.
void PlayerMoveController::FlipIfNeed(int xInput) {
    if (xInput != 0 && xInput != facingDirection) Flip();
}

void PlayerMoveController::Flip() {
    facingDirection = -facingDirection;
    engine::Vec3 angles = transform().localEulerAngles();
    // The remainder keeps the angle from growing with each turn: 0 becomes 180, then 360 wraps
    // back to 0.
    angles.y = std::fmod(angles.y + kHalfTurnDegrees, kFullTurnDegrees);
    transform().setLocalEulerAngles(angles);
}

// Reports not grounded when the physics world or the foot object is missing.
bool PlayerMoveController::CheckGrounded() {
    if (!physics || !groundCheckPoint) return false;
    return physics->overlapCircle(groundCheckPoint->transform.position().xy(),
                                  data->groundCheckRadius, groundMask) != nullptr;
}

// Unlike the updates, animation events do not depend on moveEnabled, so a clip that ends while
// movement is off still reaches the current state.
void PlayerMoveController::AnimationTrigger() {
    if (ready) stateMachine.CurrentState()->AnimationTrigger();
}

void PlayerMoveController::AnimationFinishedTrigger() {
    if (ready) stateMachine.CurrentState()->AnimationFinishedTrigger();
}

void PlayerMoveController::SetEnable(bool enable) {
    moveEnabled = enable;
}
