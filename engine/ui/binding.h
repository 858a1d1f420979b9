// A call of a component operation by name, set in scene data on buttons, sliders and
// on-screen keys:
//   { "target": "/Menu/Start", "component": "LoadScene", "operation": "Exit", "argument": 3 }
// "target" is an object reference (default: the object holding the binding), "component" a
// registered type name on it, "operation" one of that type's operations, "argument" an
// integer, number, flag or text (absent: none, or the value a slider passes). The component
// "GameObject" stands for the object itself, with the operation "SetActive" (a flag).
// A binding whose target, component or operation does not exist is a load error naming the
// file, the object, the field and the entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/registry.h"

namespace engine {

struct OperationBinding {
    GameObject* target = nullptr;
    std::string component;
    std::string operation;
    OpArg argument;  // Kind::None: no argument of its own

    OperationBinding() = default;
    /// A binding made in code.
    OperationBinding(GameObject& target, std::string component, std::string operation,
                     OpArg argument = {});

    /// Calls the operation; `passed` is used when the binding has no argument of its own.
    /// Returns false (with an error logged) when the target is gone or lacks the operation.
    bool invoke(Runtime& runtime, const OpArg& passed = {}) const;

    std::uint64_t targetId = 0;  // the target's id, so a destroyed target is noticed
};

/// Calls every binding of a list in order.
void invokeAll(Runtime& runtime, const std::vector<OperationBinding>& bindings,
               const OpArg& passed = {});

/// Checks that an object carries that component with that operation; the error says which
/// part is missing.
bool checkOperation(GameObject& target, const std::string& component, const std::string& operation,
                    std::string& error);

template <>
struct FieldCodec<OperationBinding> {
    static const char* name() { return "operation binding"; }
    static bool read(const Json& j, OperationBinding& out, FieldContext& ctx);
    static Json write(const OperationBinding& b);
};

}  // namespace engine
