/*
 * The functions here edit or read a BindingSet that the caller owns, and keep no state of their
 * own. A slot is first resolved to a pointer to its list of codes inside the set. Binding is one
 * template for keys and buttons and works through such pointers, so its changes land in the set
 * directly. Codes turn into SDL names when an action is written as JSON.
 */
#include "engine/input/remap.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

namespace {

ActionBindings* findAction(BindingSet& set, const std::string& name) {
    for (auto& a : set.actions)
        if (a.name == name) return &a;
    return nullptr;
}

bool sameSlot(const BindingSlot& a, const BindingSlot& b) {
    return a.action == b.action && a.direction == b.direction;
}

// Keys and buttons share the rule; only the list accessor differs.
template <class T, class ListOf>
bool bindControl(BindingSet& set, const BindingSlot& slot, T control,
                 std::span<const BindingSlot> group, ListOf listOf) {
    // This points into the set itself. It stays valid through the loop because only the lists of
    // codes change there, not the list of actions.
    std::vector<T>* target = listOf(set, slot);
    if (!target) return false;
    std::vector<T> previous = *target;
    // The new control is dropped from the old ones, so a slot that takes them over below cannot
    // get it back. Binding Space to a slot that held [Space, W] leaves [W] here.
    std::erase(previous, control);
    for (const BindingSlot& other : group) {
        if (sameSlot(other, slot)) continue;
        std::vector<T>* list = listOf(set, other);
        if (!list || std::find(list->begin(), list->end(), control) == list->end()) continue;
        std::erase(*list, control);
        // With Jump on [Space] and Fire on [F], binding F to Jump empties Fire, which then takes
        // [Space]. Had Fire held [F, G], it would keep [G] and take nothing. The list is copied,
        // not moved, because more than one slot of the group can be emptied.
        if (list->empty()) *list = previous;
    }
    *target = {control};
    return true;
}

nlohmann::json keyNames(const std::vector<std::int32_t>& keys) {
    nlohmann::json out = nlohmann::json::array();
    // A code without a name could not be read back: it is left out rather than saved broken.
    for (auto k : keys)
        if (std::string n = keyName(k); !n.empty()) out.push_back(n);
    return out;
}

nlohmann::json buttonNames(const std::vector<int>& buttons) {
    nlohmann::json out = nlohmann::json::array();
    for (int b : buttons)
        if (std::string n = buttonName(b); !n.empty()) out.push_back(n);
    return out;
}
}  // namespace

std::string keyName(std::int32_t key) {
    if (key == SDLK_UNKNOWN) return {};
    // SDL may reuse the returned buffer on its next call, so the name is copied into a string at
    // once.
    const char* name = SDL_GetKeyName(key);
    return name ? name : "";
}

std::string buttonName(int button) {
    // The range is checked before the cast to the enum. SDL's valid buttons start at 0, just above
    // INVALID, and end just below MAX.
    if (button <= SDL_CONTROLLER_BUTTON_INVALID || button >= SDL_CONTROLLER_BUTTON_MAX) return {};
    const char* name =
        SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
    return name ? name : "";
}

std::vector<std::int32_t>* slotKeys(BindingSet& set, const BindingSlot& slot) {
    ActionBindings* a = findAction(set, slot.action);
    if (!a) return nullptr;
    if (a->kind == ActionKind::Button) return slot.direction < 0 ? &a->keys : nullptr;
    if (slot.direction < 0 || slot.direction > 3) return nullptr;
    return &a->directionKeys[slot.direction];
}

const std::vector<std::int32_t>* slotKeys(const BindingSet& set, const BindingSlot& slot) {
    // The other overload only searches and returns a pointer, so nothing is written through the
    // cast, and the result becomes const again on return.
    return slotKeys(const_cast<BindingSet&>(set), slot);
}

std::vector<int>* slotButtons(BindingSet& set, const BindingSlot& slot) {
    ActionBindings* a = findAction(set, slot.action);
    if (!a) return nullptr;
    if (a->kind == ActionKind::Button) return slot.direction < 0 ? &a->buttons : nullptr;
    if (slot.direction < 0 || slot.direction > 3) return nullptr;
    return &a->directionButtons[slot.direction];
}

const std::vector<int>* slotButtons(const BindingSet& set, const BindingSlot& slot) {
    return slotButtons(const_cast<BindingSet&>(set), slot);
}

bool bindKey(BindingSet& set, const BindingSlot& slot, std::int32_t key,
             std::span<const BindingSlot> group) {
    return bindControl(set, slot, key, group,
                       [](BindingSet& s, const BindingSlot& b) { return slotKeys(s, b); });
}

bool bindButton(BindingSet& set, const BindingSlot& slot, int button,
                std::span<const BindingSlot> group) {
    return bindControl(set, slot, button, group,
                       [](BindingSet& s, const BindingSlot& b) { return slotButtons(s, b); });
}

void overlayBindings(BindingSet& base, const BindingSet& overrides,
                     std::vector<std::string>& unmatched) {
    for (const ActionBindings& o : overrides.actions) {
        ActionBindings* a = findAction(base, o.name);
        // A different kind counts as no match, because a button action is read from keys and
        // buttons and a vector action from the direction lists.
        if (!a || a->kind != o.kind) {
            unmatched.push_back(o.name);
            continue;
        }
        // Whole lists are replaced, not merged: an override with no keys leaves the action with
        // none.
        a->keys = o.keys;
        a->buttons = o.buttons;
        a->directionKeys = o.directionKeys;
        a->directionButtons = o.directionButtons;
    }
}

nlohmann::json actionToJson(const ActionBindings& action) {
    nlohmann::json j = nlohmann::json::object();
    if (action.kind == ActionKind::Button) {
        j["kind"] = "button";
        j["keys"] = keyNames(action.keys);
        j["buttons"] = buttonNames(action.buttons);
        return j;
    }
    j["kind"] = "vector";
    j["keys"] = nlohmann::json::object();
    j["buttons"] = nlohmann::json::object();
    // Each direction is written, even one whose list is empty. The index is the same 0 to 3 that a
    // slot's direction uses.
    for (int d = 0; d < 4; ++d) {
        j["keys"][kDirectionNames[d]] = keyNames(action.directionKeys[d]);
        j["buttons"][kDirectionNames[d]] = buttonNames(action.directionButtons[d]);
    }
    nlohmann::json sticks = nlohmann::json::array();
    for (const StickBinding& s : action.sticks)
        sticks.push_back({{"stick", s.stick == 0 ? "left" : "right"}, {"deadZone", s.deadZone}});
    j["sticks"] = sticks;
    return j;
}

}  // namespace engine
