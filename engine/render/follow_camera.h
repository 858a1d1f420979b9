// A camera that follows a target object and keeps its view inside a confining shape.
//
// Every frame, in the renderer's late-frame phase (after every frame hook, before drawing),
// the camera object moves towards the target's position plus `offset`: each axis closes the
// gap with the time constant `damping` (seconds of scaled time; 0 snaps, and the first frame
// always snaps). The result is then confined: the camera's view rectangle (from the Camera on
// the same object) must lie inside the polygon `boundingShape` (world points, either winding,
// at least 3). Where the view is wider or taller than the shape, it is centred on the shape on
// that axis. Against the shape's edges the camera slides, so it stops at walls and follows
// along them.
//
// The shape is read into a cache the first time it is needed. The game replaces the shape
// (setBoundingShape) and then discards the cache (invalidateCache) so that the next frame
// confines to the new shape; until then the cached shape stays in force.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class FollowCamera : public Component {
  public:
    GameObject* target = nullptr;
    Vec2 offset{0, 0};
    Vec2 damping{0.15f, 0.15f};
    std::vector<Vec2> boundingShape;  // world points of the confining polygon

    /// Replaces the confining polygon (world points); takes effect after invalidateCache().
    void setBoundingShape(std::vector<Vec2> points) { boundingShape = std::move(points); }
    /// Discards the cached shape; the next step reads boundingShape anew.
    void invalidateCache();
    /// Moves the camera one frame of dt seconds for a view of those half extents (world units).
    void step(float dt, Vec2 viewHalfExtents);
    /// The nearest camera centre to `desired` whose view lies inside the cached shape.
    Vec2 confine(Vec2 desired, Vec2 viewHalfExtents);

  private:
    void ensureCache();
    bool fits(Vec2 center, Vec2 half) const;
    Vec2 slide(Vec2 from, Vec2 to, Vec2 half) const;

    struct Shape {
        bool built = false;
        std::vector<Vec2> points;
        Vec2 lo, hi;  // bounding box
    } cache_;
    GameObject* seenTarget_ = nullptr;
    std::uint64_t seenTargetId_ = 0;
    bool placed_ = false;  // the first step snaps
    bool haveLastFit_ = false;
    Vec2 lastFit_;
};

}  // namespace engine
