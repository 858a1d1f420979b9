// Remapping controls: the names players see, the slots a player can rebind (a button action,
// or one direction of a vector action), binding a pressed key or controller button to a slot,
// laying a player's remapped actions over the shipped bindings, and writing an action back in
// the bindings file's form (see bindings.h) so it can be saved.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "engine/input/bindings.h"

namespace engine {

/// A rebindable place: a button action ("Jump"), or one direction of a vector action
/// ("Move", kLeft).
struct BindingSlot {
    std::string action;
    int direction = -1;  // -1 for a button action, else a Direction
};

/// The SDL name of a key ("Space", "Left", "A"); "" for a code SDL does not know.
std::string keyName(std::int32_t key);
/// The SDL name of a controller button ("a", "start", "dpleft"); "" for none.
std::string buttonName(int button);

/// The keys of a slot, or null when the set has no such action or the slot does not fit its kind.
std::vector<std::int32_t>* slotKeys(BindingSet& set, const BindingSlot& slot);
const std::vector<std::int32_t>* slotKeys(const BindingSet& set, const BindingSlot& slot);
/// The controller buttons of a slot, or null as for slotKeys.
std::vector<int>* slotButtons(BindingSet& set, const BindingSlot& slot);
const std::vector<int>* slotButtons(const BindingSet& set, const BindingSlot& slot);

/// Makes `key` the one key of `slot`. A slot of `group` that held the key loses it, and one
/// left with no key at all takes the slot's previous keys, so the two swap and every slot of
/// the group stays playable. False (nothing changed) when the slot is not in the set.
bool bindKey(BindingSet& set, const BindingSlot& slot, std::int32_t key,
             std::span<const BindingSlot> group);
/// The same for a controller button.
bool bindButton(BindingSet& set, const BindingSlot& slot, int button,
                std::span<const BindingSlot> group);

/// Replaces the keys and controller buttons of each action of `base` by those of the action of
/// the same name and kind in `overrides` (sticks stay as shipped). The names of overrides that
/// match no action of `base` are added to `unmatched`.
void overlayBindings(BindingSet& base, const BindingSet& overrides,
                     std::vector<std::string>& unmatched);

/// One action in the bindings file's form: {"kind", "keys", "buttons", "sticks"}.
nlohmann::json actionToJson(const ActionBindings& action);

}  // namespace engine
