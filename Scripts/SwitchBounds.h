// Hands the follow camera the level's boundary: the polygon collider of the object tagged
// "Bounds", once per scene load.
#pragma once

#include "engine/core/object.h"

class SwitchBounds : public engine::Component {
  public:
    /// Sets the boundary polygon as the camera's confining shape and discards its cache.
    void SwitchConfinerShape();

    void onFirstFrame() override;
};
