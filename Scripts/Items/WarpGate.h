// A warp gate: the player who walks into it is sent to its partner gate. The partner rests
// (ignores the player) from that moment until the player walks out of it, so the player does
// not bounce straight back; a pair of gates that name each other work back and forth, one
// entry at a time.
#pragma once

#include "engine/core/object.h"

class WarpGate : public engine::Component {
  public:
    /// The gate the player is sent to; level data.
    WarpGate* warpGateTarget = nullptr;
    /// The gate sends the player on; false until its first frame.
    bool canUse = false;

    /// Forces the gate usable or resting (for animation events and controls).
    void SetCanUse(bool enable) { canUse = enable; }

    void onCreated() override;
    void onFirstFrame() override;
    void onTriggerEnter(engine::Collider2D& other) override;
    void onTriggerExit(engine::Collider2D& other) override;

  private:
    bool inert_ = false;
};
