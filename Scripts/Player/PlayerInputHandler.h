// Turns the input actions into the few values the player states poll: a horizontal direction
// of -1, 0 or +1, a jump press that stays pending for inputHoldTime (the jump buffer), and a
// released flag for the jump cut. It also hands scale up and scale down to the ratio selector.
// The actions, the on-screen keys (MobileAdapter) and replays all write into the same handler;
// the last write of the direction wins.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/input_context.h"

class PlayerInputHandler : public engine::Component {
  public:
    /// Below this size a horizontal input counts as none.
    static constexpr float kMinInputLength = 0.00001f;

    /// Seconds a jump press stays pending; set in scene data.
    float inputHoldTime = 0.2f;

    /// -1, 0 or +1: the sign of the move input's x (0 while held back).
    int NormInputX() const { return held ? 0 : normInputX; }
    /// A jump press is pending.
    bool JumpInput() const { return jumpInput; }
    /// The jump button was released since the last press (and no cut has used it yet).
    bool JumpInputStop() const { return jumpInputStop; }
    /// Game time of the last jump press.
    float JumpStartTime() const { return jumpStartTime; }

    /// Move action callback, any phase: its vector goes to the overload below.
    void OnMoveInput(const engine::InputContext& context);
    /// Sets the direction from dir.x alone: its sign when larger than kMinInputLength, else 0.
    /// Any tilt gives full speed; the bindings own the dead zone.
    void OnMoveInput(engine::Vec2 dir);
    /// Jump action callback: performed presses, canceled releases, other phases are ignored.
    void OnJumpInput(const engine::InputContext& context);
    /// A press (true) or a release (false) of jump.
    void OnJumpInput(bool pressed);
    /// Scale up action callback: when performed, the ratio selector steps up.
    void OnScaleUp(const engine::InputContext& context);
    /// Scale down action callback: when performed, the ratio selector steps down.
    void OnScaleDown(const engine::InputContext& context);
    /// Clears the pending press (the state that jumps from it).
    void UseJumpInput() { jumpInput = false; }
    /// Clears the released flag (the in-air state when it cuts the rise).
    void UseJumpInputStop() { jumpInputStop = false; }

    /// Holds the player back (true) or lets it act again (false): while held the direction
    /// reads 0 and jump presses are not taken, but a direction held meanwhile still counts
    /// once let go.
    void SetHeld(bool on) { held = on; }

    /// Takes the direction already held when the scene starts (a key held through a restart
    /// or a level exit), since the action only reports changes.
    void onFirstFrame() override;
    /// Forgets a pending press once it is strictly older than inputHoldTime.
    void onFrame() override;

  private:
    void scale(bool up);

    int normInputX = 0;
    bool jumpInput = false;
    bool jumpInputStop = false;
    float jumpStartTime = 0;
    bool held = false;
};
