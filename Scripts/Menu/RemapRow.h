// One line of the controls page: a control the player can remap (a button action, or one
// direction of the move action) with the labels showing its keys and controller buttons. A
// click on the line (its Button calls Choose) asks the page to wait for the next press.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/input/remap.h"

namespace engine {
class Text;
}

class ControlsMenu;

class RemapRow : public engine::Component {
  public:
    /// The action remapped ("Jump", "Move").
    std::string action;
    /// For a vector action, the direction: "left", "right", "up" or "down"; else empty.
    std::string direction;
    /// What the player calls the control ("Move left", "Jump").
    std::string title;
    /// The key of the title in the strings table, so the page can name it in the player's
    /// language; empty: the title is used as written.
    std::string titleKey;
    /// The page that does the remapping.
    ControlsMenu* menu = nullptr;
    /// Shows the keys of the control.
    engine::Text* keysLabel = nullptr;
    /// Shows the controller buttons of the control.
    engine::Text* buttonsLabel = nullptr;

    /// The click on the line: the page waits for a press for this control.
    void Choose();
    /// The slot of the bindings this line stands for (direction -1 when unknown or none).
    engine::BindingSlot slot() const;
};
