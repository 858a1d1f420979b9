// The input bindings file (content/input/bindings.json): which keys, controller buttons and
// sticks feed each named action.
//
//   { "format": 1,
//     "actions": {
//       "Move": { "kind": "vector",
//                 "keys":    { "left": ["Left", "A"], "right": ["Right", "D"],
//                              "up": ["Up"], "down": ["Down"] },
//                 "buttons": { "left": ["dpleft"], "right": ["dpright"],
//                              "up": ["dpup"], "down": ["dpdown"] },
//                 "sticks":  [ { "stick": "left", "deadZone": 0.2 } ] },
//       "Jump": { "kind": "button", "keys": ["Space", "W", "Up"], "buttons": ["a"] } } }
//
// Keys are SDL key names ("Space", "Left", "A", "Escape"), controller buttons SDL's
// controller button names ("a", "b", "x", "y", "back", "start", "leftshoulder",
// "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", "leftstick", ...), sticks "left" or
// "right". A vector action is the strongest of its sources (the keys, each controller's d-pad,
// each stick): keys and d-pad give -1, 0 or +1 per axis (opposite keys cancel), a stick gives
// its tilt with a radial dead zone (default 0.2) rescaled so that just past the zone is near 0
// and full tilt is 1. A button action is held while any of its controls is.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class Runtime;

enum class ActionKind { Button, Vector };

/// Directions of a vector action's composite: left, right, down, up.
enum Direction { kLeft = 0, kRight = 1, kDown = 2, kUp = 3 };
/// The directions as binding files name them, by Direction.
inline constexpr const char* kDirectionNames[4] = {"left", "right", "down", "up"};

struct StickBinding {
    int stick = 0;  // 0 left, 1 right
    float deadZone = 0.2f;
};

struct ActionBindings {
    std::string name;
    ActionKind kind = ActionKind::Button;
    std::vector<std::int32_t> keys;                          // button actions: SDL key codes
    std::vector<int> buttons;                                // button actions: controller buttons
    std::array<std::vector<std::int32_t>, 4> directionKeys;  // vector actions, by Direction
    std::array<std::vector<int>, 4> directionButtons;
    std::vector<StickBinding> sticks;
};

struct BindingSet {
    std::vector<ActionBindings> actions;
};

/// Reads a parsed bindings document; the error names the file and the place
/// ("input/bindings.json: actions.Jump.keys[1]: unknown key name \"Spce\"").
bool parseBindings(const nlohmann::json& doc, const std::string& file, BindingSet& out,
                   std::string& error);
/// Reads and parses a bindings file of the content root.
bool loadBindingsFile(Runtime& runtime, const std::string& contentPath, BindingSet& out,
                      std::string& error);

}  // namespace engine
