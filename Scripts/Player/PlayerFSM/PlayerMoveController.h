// The component that owns the player's movement: it makes the state machine and the five
// states once, hands the frame and physics-step calls to the current state, and offers the
// states the shared operations (velocity writes, turning, the ground test). It decides no
// transition of its own; the states do.
#pragma once

#include <cstdint>
#include <memory>

#include "Player/Data/PlayerData.h"
#include "Player/PlayerFSM/PlayerStateMachine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Animator;
class PhysicsWorld;
class RigidBody2D;
}  // namespace engine
class PlayerIdleState;
class PlayerMoveState;
class PlayerJumpState;
class PlayerLandState;
class PlayerInAirState;
class PlayerInputHandler;

class PlayerMoveController : public engine::Component {
  public:
    /// Below this length a direction counts as none (and stops the body).
    static constexpr float kMinDirectionLength = 0.00001f;

    PlayerMoveController();
    ~PlayerMoveController() override;

    // Fields set in scene data.
    /// The tuning record (a content path in data).
    std::shared_ptr<PlayerData> playerData;
    /// Placed at the feet: its position is the centre of the ground test.
    engine::GameObject* groundCheckPoint = nullptr;
    /// When false the current state is not updated at all (Player writes it too).
    bool moveEnabled = true;

    /// The state holder.
    PlayerStateMachine& StateMachine() { return stateMachine; }
    PlayerIdleState& IdleState() const { return *idleState; }
    PlayerMoveState& MoveState() const { return *moveState; }
    PlayerJumpState& JumpState() const { return *jumpState; }
    PlayerLandState& LandState() const { return *landState; }
    PlayerInAirState& InAirState() const { return *inAirState; }
    /// The player's animator, taken on the first frame.
    engine::Animator* Anim() const { return anim; }
    /// The player's input state, taken on the first frame.
    PlayerInputHandler* InputHandler() const { return inputHandler; }
    /// The player's rigid body, taken on the first frame.
    engine::RigidBody2D* Rb() const { return rb; }
    /// +1 when facing positive x, -1 when facing negative x.
    int FacingDirection() const { return facingDirection; }
    /// The tuning record in use (the field's, or the defaults when none is set).
    const PlayerData& Data() const { return *data; }

    /// Sets the horizontal velocity, keeping the vertical one.
    void SetVelocityX(float velocity);
    /// Sets the vertical velocity, keeping the horizontal one.
    void SetVelocityY(float velocity);
    /// Sets the velocity to the normalised direction times the speed; a direction shorter than
    /// kMinDirectionLength stops the body in both axes, whatever the speed.
    void SetVelocity(float velocity, engine::Vec2 direction);
    /// Turns the player when the input is not 0 and points the other way.
    void FlipIfNeed(int xInput);
    /// Turns the player: negates the facing and rotates the object 180 degrees about y, which
    /// mirrors the sprite and every child with it.
    void Flip();
    /// True when the ground test circle at groundCheckPoint overlaps a collider on a ground layer.
    bool CheckGrounded();
    /// Animation event: forwarded to the current state.
    void AnimationTrigger();
    /// Animation event at the end of a clip: forwarded to the current state.
    void AnimationFinishedTrigger();
    /// Sets moveEnabled.
    void SetEnable(bool enable);

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onPhysicsStep() override;

  private:
    bool resolveGroundMask();

    PlayerStateMachine stateMachine;
    std::unique_ptr<PlayerIdleState> idleState;
    std::unique_ptr<PlayerMoveState> moveState;
    std::unique_ptr<PlayerJumpState> jumpState;
    std::unique_ptr<PlayerLandState> landState;
    std::unique_ptr<PlayerInAirState> inAirState;
    std::shared_ptr<const PlayerData> data;  // playerData, or the defaults when it is missing

    engine::Animator* anim = nullptr;
    PlayerInputHandler* inputHandler = nullptr;
    engine::RigidBody2D* rb = nullptr;
    engine::PhysicsWorld* physics = nullptr;
    std::uint32_t groundMask = 0;
    int facingDirection = 1;
    bool ready = false;      // the first frame found everything the states need
    engine::Vec2 workspace;  // the one scratch vector every velocity write goes through
};
