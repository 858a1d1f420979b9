/*
 * Lets the player rebind controls from a page of rows. Choosing a row stores it in waiting_ and
 * asks the input service for the next control; onCaptured then binds that control to the waiting
 * row, applies the new bindings and stores the changed actions. The waiting_ pointer is the page's
 * whole state: null means idle, and refresh redraws the labels and the hint from it and the
 * current bindings. Hiding or destroying the page cancels a wait.
 */
#include "Menu/ControlsMenu.h"

#include <string_view>
#include <utility>

#include "Menu/RemapRow.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/input/remap.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/string_table.h"
#include "engine/ui/text.h"

namespace {
engine::Registration<ControlsMenu> controlsMenuRegistration(
    "ControlsMenu", "The controls page: remaps keys and controller buttons", [](auto& t) {
        t.field("rows", &ControlsMenu::rows, "the remappable controls, in order")
            .field("hint", &ControlsMenu::hint, "the line that tells the player what to do")
            .field("defaultBindings", &ControlsMenu::defaultBindings,
                   "the shipped bindings file, for the reset");
        t.op("CancelWait", &ControlsMenu::CancelWait)
            .op("ResetToDefaults", &ControlsMenu::ResetToDefaults);
    });

constexpr const char* kIdleHint = "Click a control, then press its new key or controller button.";

// Controller buttons by what is printed on a common pad rather than SDL's short names.
std::string buttonCaption(int button) {
    static constexpr std::pair<std::string_view, std::string_view> kCaptions[] = {
        {"a", "A"},
        {"b", "B"},
        {"x", "X"},
        {"y", "Y"},
        {"back", "Back"},
        {"guide", "Guide"},
        {"start", "Start"},
        {"leftstick", "Left stick"},
        {"rightstick", "Right stick"},
        {"leftshoulder", "Left shoulder"},
        {"rightshoulder", "Right shoulder"},
        {"dpup", "D-pad up"},
        {"dpdown", "D-pad down"},
        {"dpleft", "D-pad left"},
        {"dpright", "D-pad right"},
    };
    const std::string name = engine::buttonName(button);
    for (const auto& [sdl, caption] : kCaptions)
        if (name == sdl) return std::string(caption);
    // A name outside the table is shown just as the engine gives it.
    return name;
}

template <class T, class NameOf>
std::string joined(const std::vector<T>* list, NameOf nameOf) {
    // Names are joined as in "A / Start"; a null list, an empty one or one with only empty names
    // gives "-".
    std::string out;
    if (list)
        for (const T& c : *list) {
            const std::string n = nameOf(c);
            if (n.empty()) continue;
            if (!out.empty()) out += " / ";
            out += n;
        }
    return out.empty() ? "-" : out;
}
}  // namespace

void ControlsMenu::onEnable() {
    refresh();
}

void ControlsMenu::onDisable() {
    CancelWait();
}

void ControlsMenu::onDestroyed() {
    // Returns at once when onDisable has already ended the wait.
    CancelWait();
}

void ControlsMenu::CancelWait() {
    if (!waiting_) return;
    // Cleared before refresh, which would otherwise still draw the row as waiting.
    waiting_ = nullptr;
    if (auto* input = runtime().service<engine::InputSystem>()) input->cancelCapture();
    refresh();
}

void ControlsMenu::choose(RemapRow& row) {
    // A second click on the waiting row calls the wait off and leaves its binding alone.
    if (waiting_ == &row) {
        CancelWait();
        return;
    }
    auto* input = runtime().service<engine::InputSystem>();
    if (!input) {
        engine::log::error("ControlsMenu on \"" + gameObject().path() +
                           "\": there is no input service to remap");
        return;
    }
    // A null key list tells that the row's slot is no control. The test comes before waiting_
    // changes, so a badly set up row starts no wait and an earlier row's wait stays as it was.
    const engine::BindingSet set = input->bindings();
    if (!engine::slotKeys(set, row.slot())) {
        engine::log::error("RemapRow on \"" + row.gameObject().path() + "\": \"" + row.action +
                           (row.direction.empty() ? "" : " " + row.direction) +
                           "\" is no control of the bindings (an action, and for the move "
                           "action a direction left, right, up or down)");
        return;
    }
    // Choosing another row during a wait just moves the pointer: onCaptured binds to the row found
    // here at that moment, not to the one that was clicked first.
    waiting_ = &row;
    // The page lets go of the wait whenever it hides or goes, so `this` outlives it.
    input->captureNextControl([this](const engine::CapturedControl& c) { onCaptured(c); });
    refresh();
}

void ControlsMenu::onCaptured(const engine::CapturedControl& control) {
    // Takes the row and ends the wait in one step, so the refresh below shows bindings again;
    // without a waiting row the control is dropped.
    RemapRow* row = std::exchange(waiting_, nullptr);
    auto* input = runtime().service<engine::InputSystem>();
    if (!row || !input) return;
    // The slots of the page's rows, passed to the bind call along with the new code. Empty entries
    // in the list are skipped.
    std::vector<engine::BindingSlot> group;
    group.reserve(rows.size());
    for (RemapRow* r : rows)
        if (r) group.push_back(r->slot());
    // Kept unchanged beside the edited copy, so that the two can be compared action by action when
    // storing.
    const engine::BindingSet before = input->bindings();
    engine::BindingSet after = before;
    if (control.kind == engine::CapturedControl::Key)
        engine::bindKey(after, row->slot(), control.code, group);
    else
        engine::bindButton(after, row->slot(), control.code, group);
    input->setBindings(after);
    // Only the actions that changed are kept: the others follow the shipped file.
    if (auto* settings = runtime().service<engine::SettingsStore>())
        for (std::size_t i = 0; i < after.actions.size() && i < before.actions.size(); ++i)
            if (engine::actionToJson(after.actions[i]) != engine::actionToJson(before.actions[i]))
                settings->setControl(after.actions[i]);
    refresh();
}

void ControlsMenu::ResetToDefaults() {
    // Ends the wait first, so a control pressed later is not bound on top of the restored
    // defaults.
    CancelWait();
    auto* input = runtime().service<engine::InputSystem>();
    if (!input) return;
    engine::BindingSet set;
    std::string error;
    // The file is read into a local set, so a failed load leaves both the live bindings and the
    // stored controls as they are.
    if (!engine::loadBindingsFile(runtime(), defaultBindings, set, error)) {
        engine::log::error("ControlsMenu: the controls stay as they are: " + error);
        return;
    }
    input->setBindings(std::move(set));
    // The stored changes go only after the defaults were loaded and applied.
    if (auto* settings = runtime().service<engine::SettingsStore>()) settings->clearControls();
    refresh();
}

void ControlsMenu::refresh() {
    auto* input = runtime().service<engine::InputSystem>();
    const engine::BindingSet set = input ? input->bindings() : engine::BindingSet{};
    engine::Runtime& rt = runtime();
    auto word = [&](const char* key, const char* english) {
        return engine::StringTable::textOf(rt, key, english);
    };
    for (RemapRow* row : rows) {
        if (!row) continue;
        // Only the waiting row shows the prompts in place of its bindings. When idle, waiting_ is
        // null and matches no row, since null rows were skipped above.
        const bool waits = row == waiting_;
        if (row->keysLabel)
            row->keysLabel->setText(
                waits ? word("controls.pressKey", "Press a key...")
                      : joined(engine::slotKeys(set, row->slot()),
                               [](std::int32_t k) { return engine::keyName(k); }));
        if (row->buttonsLabel)
            row->buttonsLabel->setText(
                waits ? word("controls.orButton", "...or a button")
                      : joined(engine::slotButtons(set, row->slot()), buttonCaption));
    }
    // The hint line is optional, as are a row's two labels; the rows are already up to date here.
    if (!hint) return;
    if (!waiting_) {
        hint->setText(word("controls.idleHint", kIdleHint));
        return;
    }
    // The waiting row's title is looked up first, then put in place of {0} in the hint.
    const std::string title = engine::StringTable::textOf(rt, waiting_->titleKey, waiting_->title);
    hint->setText(engine::StringTable::formatOf(
        rt, "controls.waitHint",
        "Press the new key or controller button for {0}. Click it again to keep it as it is.",
        {title}));
}
