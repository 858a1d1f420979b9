/*
 * Moves the background by a step whose length depends on MoveRatio and the frame time alone; the
 * player's displacement gives only the direction. onFirstFrame seeds lastPosition, and onFrame
 * compares against it, moves, clamps the result to the box and stores the player's position for
 * the next frame. Both ask ready() first, so nothing moves while a reference is unset.
 */
#include "BackGroundMove.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"

namespace {
// Movements this short count as standing still (no drift from jitter).
constexpr float kMinMove = 0.00001f;

// A zero vector comes back as zero instead of dividing by zero, so an axis scaled to nothing adds
// no movement.
engine::Vec3 normalised(engine::Vec3 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0 ? v * (1.0f / len) : engine::Vec3{};
}

static engine::Registration<BackGroundMove> backGroundMoveRegistration(
    "BackGroundMove", "Parallax drift of the level background inside a box", [](auto& t) {
        t.field("UpRightTransform", &BackGroundMove::UpRightTransform,
                "upper-right corner of the box that holds the background");
        t.field("DownLeftTransform", &BackGroundMove::DownLeftTransform,
                "lower-left corner of the box that holds the background");
        t.field("Player", &BackGroundMove::Player, "the player whose movement drives the drift");
        t.field("MoveRatio", &BackGroundMove::MoveRatio,
                "drift speed, world units per second of scaled time");
        t.field("lastPosition", &BackGroundMove::lastPosition,
                "the player's position at the end of the previous frame");
    });
}  // namespace

// Asked every frame, but reported_ is never reset, so a missing reference is logged once per
// component.
bool BackGroundMove::ready() {
    if (UpRightTransform && DownLeftTransform && Player) return true;
    if (!reported_) {
        reported_ = true;
        engine::log::error("BackGroundMove on \"" + gameObject().path() +
                           "\": UpRightTransform, DownLeftTransform and Player must all be set");
    }
    return false;
}

void BackGroundMove::onFirstFrame() {
    if (!ready()) return;
    lastPosition = Player->transform.position();
}

void BackGroundMove::onFrame() {
    if (!ready()) return;
    engine::Transform& self = transform();
    const engine::Vec3 p = Player->transform.position();
    const engine::Vec3 up = UpRightTransform->transform.position();
    const engine::Vec3 down = DownLeftTransform->transform.position();

    engine::Vec3 b = self.position();
    // The borders count as inside, so a background clamped to an edge can drift again in the next
    // frame.
    if (up.x >= b.x && up.y >= b.y && b.x >= down.x && b.y >= down.y) {
        const engine::Vec3 d = p - lastPosition;
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A displacement of (3, 4, 0) has length 5 and gives (0.6, 0.8, 0); with MoveRatio 2 and a
        // frame of 0.02 s the step is 0.04 units long.
        const engine::Vec3 dir = len > kMinMove ? d * (1.0f / len) : engine::Vec3{};
        const float dist = MoveRatio * runtime().time().deltaTime();
        // Along the background's own axes (rotation and mirroring, not its scale).
        const engine::Vec3 origin = self.position();
        // Subtracting the origin leaves the axis with its scale as length: an unrotated x scale of
        // -2 gives (-2, 0, 0), normalised to (-1, 0, 0).
        const engine::Vec3 ax = normalised(self.transformPoint({1, 0, 0}) - origin);
        const engine::Vec3 ay = normalised(self.transformPoint({0, 1, 0}) - origin);
        const engine::Vec3 move =
            ax * (dir.x * dist) + ay * (dir.y * dist) + engine::Vec3{0, 0, dir.z * dist};
        self.setPosition(origin + move);
    }

    // Each clamp reads the position afresh and keeps the coordinates it does not name.
    b = self.position();
    // Only x and y are limited; z keeps whatever the drift made of it.
    if (up.x < b.x) self.setPosition({up.x, b.y, b.z});
    b = self.position();
    if (up.y < b.y) self.setPosition({b.x, up.y, b.z});
    b = self.position();
    if (b.x < down.x) self.setPosition({down.x, b.y, b.z});
    b = self.position();
    if (b.y < down.y) self.setPosition({b.x, down.y, b.z});

    lastPosition = p;
}
