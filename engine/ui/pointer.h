// Pointer notifications of the interface: press, release, click, drag and hover, delivered by
// UISystem to components that implement PointerHandler.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class Camera;
class GameObject;

/// The kinds of pointer notification, as bits of PointerHandler::pointerEvents().
enum PointerEventKind : std::uint32_t {
    kPointerDown = 1u << 0,
    kPointerUp = 1u << 1,
    kPointerClick = 1u << 2,
    kBeginDrag = 1u << 3,
    kDrag = 1u << 4,
    kEndDrag = 1u << 5,
    kPointerEnter = 1u << 6,
    kPointerExit = 1u << 7,
    kAllPointerEvents = 0xffu,
    kDragEvents = kBeginDrag | kDrag | kEndDrag,
    kPressEvents = kPointerDown | kPointerUp | kPointerClick,
};

/// What a handler learns about one pointer.
struct PointerEvent {
    int pointerId = 0;               // 0 for the mouse, 1 and up for touches
    Vec2 position;                   // window pixels, origin top-left, y down
    Vec2 delta;                      // movement since the previous event of this pointer
    Vec2 pressPosition;              // where the pointer went down
    GameObject* hit = nullptr;       // the raycast target under the pointer now, or null
    GameObject* pressed = nullptr;   // the object that took the press, or null
    const Camera* camera = nullptr;  // camera of the canvas that took the press; null for overlay
    bool dragging = false;           // a drag has begun for this press
};

/// Implemented (next to Component) by components that react to the pointer. A notification
/// goes to the hit object or, when nothing on it takes that kind, to the nearest ancestor that
/// does; every enabled handler on that object gets it.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    /// The kinds this handler takes (bits of PointerEventKind); others pass it by.
    virtual std::uint32_t pointerEvents() const { return kAllPointerEvents; }
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    /// Released over the object that took the press.
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onBeginDrag(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onEndDrag(const PointerEvent&) {}
    virtual void onPointerEnter(const PointerEvent&) {}
    virtual void onPointerExit(const PointerEvent&) {}
};

}  // namespace engine
