/*
 * Turns the direction text set on a controls line into the number a binding slot uses, and passes
 * a click on to the controls page together with the row itself.
 */
#include "Menu/RemapRow.h"

#include "Menu/ControlsMenu.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"

namespace {
engine::Registration<RemapRow> remapRowRegistration(
    "RemapRow", "A remappable control on the controls page", [](auto& t) {
        t.field("action", &RemapRow::action, "the input action remapped")
            .field("direction", &RemapRow::direction,
                   "left, right, up or down for the move action; empty for a button action")
            .field("title", &RemapRow::title, "what the player calls the control")
            .field("titleKey", &RemapRow::titleKey, "the title's key in the strings table")
            .field("menu", &RemapRow::menu, "the controls page")
            .field("keysLabel", &RemapRow::keysLabel, "shows the keys")
            .field("buttonsLabel", &RemapRow::buttonsLabel, "shows the controller buttons");
        t.op("Choose", &RemapRow::Choose);
    });

// A word's position here is the number stored in the slot, so "down" gives 2 and "up" gives 3;
// reordering the list would change which binding a row stands for.
constexpr const char* kDirections[4] = {"left", "right", "down", "up"};
}  // namespace

engine::BindingSlot RemapRow::slot() const {
    engine::BindingSlot s{action, -1};
    // The match is exact: "Left" or an empty text leaves the direction at -1.
    for (int d = 0; d < 4; ++d)
        if (direction == kDirections[d]) s.direction = d;
    return s;
}

void RemapRow::Choose() {
    if (!menu) {
        engine::log::error("RemapRow on \"" + gameObject().path() +
                           "\": no controls page (menu) to remap with");
        return;
    }
    menu->choose(*this);
}
