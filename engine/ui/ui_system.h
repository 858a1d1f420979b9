// The interface service: lays out every canvas for the screen, turns pointer presses, moves
// and releases (window pixels, from the mouse, touches and replays) into notifications for
// PointerHandler components, and draws the interface after the cameras.
//
// Hit testing: the raycast targets (graphics with raycastTarget) of every active canvas, top
// most first: canvases by sorting order, then hierarchy order within a canvas (later draws on
// top). A point hidden by a mask (outside its inset rectangle) does not hit the mask's
// children.
//
// Delivery: each kind of notification goes to the first object, from the hit object up
// through its ancestors, that has an enabled component taking that kind (see pointer.h).
// A press remembers the objects that took the press, the click and the drag. A release goes
// to the object that took the press; it is a click when the release hits the same click
// object as the press. A drag begins once the pointer has moved dragThreshold window pixels
// from where it went down (5 by default; 0 begins it with the press): the drag object gets
// begin-drag and a first drag then, drag on every later move, end-drag on release (after the
// release and click notifications). A drag that begins on an object other than the click
// object cancels the click. Each pointer (mouse 0, touches 1 and up) has its own press.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/service.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;
class Graphic;
class Runtime;
class FontCache;

class UISystem : public Service {
  public:
    /// Window pixels assumed until the screen size is set or a renderer reports one.
    static constexpr Vec2 kDefaultScreen{1920, 1080};
    static constexpr float kDefaultDragThreshold = 5;

    explicit UISystem(Runtime& runtime);
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    /// The screen (window) size in pixels.
    Vec2 screenSize() const { return screen_; }
    /// Sets the screen size in pixels (tests, and runs without a renderer); with a renderer
    /// its frame size is the screen.
    void setScreenSize(Vec2 pixels);

    /// A pointer went down at a window position (origin top-left, y down).
    void pointerDown(Vec2 position, int pointerId = 0);
    /// A pointer moved (held or hovering).
    void pointerMove(Vec2 position, int pointerId = 0);
    /// A pointer went up.
    void pointerUp(Vec2 position, int pointerId = 0);
    /// Releases every held pointer where it is (focus lost, scene change).
    void releaseAllPointers();
    /// Window pixels a held pointer must move before a drag begins (0: at once).
    void setDragThreshold(float pixels) { dragThreshold_ = pixels < 0 ? 0 : pixels; }
    /// True while that pointer is held down.
    bool isPointerHeld(int pointerId = 0) const;

    /// The top-most raycast target under a window position, or null.
    GameObject* raycast(Vec2 screenPoint);
    /// Converts a window position to a world point on the plane of a rectangle; the camera is
    /// the one of the press (null for overlay canvases). False when the rectangle is on no
    /// canvas.
    static bool screenToWorldPointInRectangle(RectTransform& rect, Vec2 screenPoint,
                                              const Camera* camera, Vec3& out);
    /// The window position of a world point of an overlay canvas.
    Vec2 worldToScreenPoint(Vec3 world) const { return {world.x, screen_.y - world.y}; }

    /// Lays out every active canvas for the current screen size.
    void layout();
    /// Draws every active canvas (the renderer's overlay pass calls it).
    void draw();
    /// The fonts of text labels.
    FontCache& fonts() { return *fonts_; }

    void onInput() override;
    void onLateFrame() override;

  private:
    struct PointerState {
        int id = 0;
        bool held = false;
        bool dragging = false;
        Vec2 position, pressPosition;
        std::uint64_t hover = 0, press = 0, click = 0, drag = 0;  // object ids, 0 for none
    };
    struct Item {
        Graphic* graphic;
        Rect clip;  // world space
        bool clipped;
    };
    PointerState& pointer(int id);
    void collectCanvases();
    void collectItems();
    void collectUnder(GameObject& o, const Rect& clip, bool clipped);
    GameObject* handlerObject(GameObject* from, std::uint32_t kinds) const;
    void deliver(std::uint64_t objectId, PointerEventKind kind, const PointerEvent& e);
    PointerEvent makeEvent(const PointerState& p, GameObject* hit) const;
    void updateHover(PointerState& p, GameObject* hit);
    void connectRenderer();

    Runtime& runtime_;
    Vec2 screen_ = kDefaultScreen;
    float dragThreshold_ = kDefaultDragThreshold;
    std::vector<PointerState> pointers_;
    std::vector<Canvas*> canvases_;
    std::vector<Canvas*> canvasesInSceneOrder_;  // as the last walk found them
    std::uint64_t canvasesVersion_ = 0;          // the graph version of that walk
    std::vector<Item> items_;
    std::vector<GameObject*> chainA_, chainB_;
    std::unique_ptr<FontCache> fonts_;
    bool rendererConnected_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
