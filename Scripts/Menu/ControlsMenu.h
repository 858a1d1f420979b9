// The controls page of the options screen: every remappable control with its keys and
// controller buttons. Choosing a control waits for the next key or controller button press
// and binds it to that control alone (a control that had it takes the chosen one's old
// controls, so nothing is left unplayable); the change applies at once and is kept in the
// settings file. A second click on the waiting line, hiding the page or a reset ends the wait.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {
class Text;
struct CapturedControl;
}  // namespace engine

class RemapRow;

class ControlsMenu : public engine::Component {
  public:
    /// The remappable controls, in the page's order; they also form the group within which a
    /// key or button belongs to one control only.
    std::vector<RemapRow*> rows;
    /// The line that tells the player what to do.
    engine::Text* hint = nullptr;
    /// The shipped bindings, for the reset.
    std::string defaultBindings = "input/bindings.json";

    /// Waits for a press for this row (or stops waiting when it already does).
    void choose(RemapRow& row);
    /// Stops waiting for a press.
    void CancelWait();
    /// Back to the shipped controls (the remapped ones are forgotten in the settings file).
    void ResetToDefaults();
    /// The row waiting for a press, or null.
    RemapRow* waiting() const { return waiting_; }
    /// Writes every row's labels from the bindings in use.
    void refresh();

    void onEnable() override;
    void onDisable() override;
    void onDestroyed() override;

  private:
    void onCaptured(const engine::CapturedControl& control);
    RemapRow* waiting_ = nullptr;
};
