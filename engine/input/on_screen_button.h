// An on-screen key for touch screens: pressed while a pointer that went down on it is held.
// While held it drives an input action (a button action is held; a vector action gets
// `moveValue`, and the values of keys held together add up) and/or calls operations: the
// `onPress` bindings when pressed, the `onRelease` bindings when released. The key needs a
// raycast target (an image) on its object or below it.
//
// On-screen keys exist only on touch platforms (Application::isMobile, or --touch on
// desktop): elsewhere a key hides its own object as soon as it is enabled. A key that is
// hidden or disabled while held is released first, so nothing stays stuck.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/binding.h"
#include "engine/ui/pointer.h"

namespace engine {

class OnScreenButton : public Component, public PointerHandler {
  public:
    std::string action;    // empty: no action, bindings only
    Vec2 moveValue{0, 0};  // for a vector action: its contribution while held
    std::vector<OperationBinding> onPress;
    std::vector<OperationBinding> onRelease;

    /// True while held.
    bool isHeld() const { return heldBy_ >= 0; }

    std::uint32_t pointerEvents() const override { return kPointerDown | kPointerUp; }
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onEnable() override;
    void onDisable() override;

  private:
    void drive(bool down);
    int heldBy_ = -1;
};

}  // namespace engine
