// The on-screen controls for touch screens: shows the on-screen keys on mobile platforms (and
// with --touch) and feeds left, right, jump and the two ratio steps into the same paths as the
// input actions. Held directions add up, so holding left and right together stands still and
// releasing one leaves the other in force.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

class PlayerInputHandler;
class UIDragClamp;

class MobileAdapter : public engine::Component {
  public:
    /// The on-screen keys; kept inactive in the scene and shown on the first frame on mobile.
    std::vector<engine::GameObject*> MobileKeys;

    /// Steps the ratio selector up.
    void ScaleUp();
    /// Steps the ratio selector down.
    void ScaleDown();
    /// The left key pressed (true) or released (false).
    void OnLeftInput(bool pressed);
    /// The right key pressed (true) or released (false).
    void OnRightInput(bool pressed);
    /// The jump key pressed (true) or released (false).
    void OnJumpInput(bool pressed);

    /// The sum of the directions held now.
    engine::Vec2 Dir() const { return dir; }

    void onFirstFrame() override;

  private:
    void addDirection(engine::Vec2 d, bool pressed);

    PlayerInputHandler* playerInputHandler = nullptr;
    UIDragClamp* uiDragClamp = nullptr;
    engine::Vec2 dir{0, 0};
};
