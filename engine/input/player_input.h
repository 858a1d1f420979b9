// Binds input actions to component operations in scene data:
//   { "type": "PlayerInput", "actions": [
//       { "action": "Move", "component": "PlayerInputHandler", "operation": "OnMoveInput" },
//       { "action": "Jump", "target": "/Player", "component": "PlayerInputHandler",
//         "operation": "OnJumpInput" } ] }
// "target" defaults to the object holding the PlayerInput.
//
// The operation is looked up first among the input operations of the component's type, which
// take the whole InputContext and get every callback (Started, Performed, Canceled). A type
// declares them next to its registration:
//   static engine::InputOperations::Registration<PlayerInputHandler> playerInputHandlerInputOps(
//       "PlayerInputHandler", {{"OnMoveInput", &PlayerInputHandler::OnMoveInput}});
// Otherwise a plain registered operation serves: one taking a flag gets true on Performed and
// false on Canceled, one without argument is called on Performed. We keep the context out of
// the reflection's argument kinds this way: no operation called by name from other data
// (buttons, delayed calls, animation events) could ever supply one.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/input/input_context.h"

namespace engine {

/// Operations of component types that take an input callback's context, by type and name.
class InputOperations {
  public:
    using Fn = std::function<void(Component&, const InputContext&)>;
    /// Adds (or replaces) an operation of a type.
    static void add(const std::string& typeName, const std::string& operation, Fn fn);
    /// The operation, or null.
    static const Fn* find(std::string_view typeName, std::string_view operation);

    /// Declares input operations of component class C at static initialisation.
    template <class C>
    struct Registration {
        Registration(
            const std::string& typeName,
            std::initializer_list<std::pair<const char*, void (C::*)(const InputContext&)>> ops) {
            for (auto& [name, fn] : ops)
                add(typeName, name, [fn = fn](Component& c, const InputContext& ctx) {
                    (static_cast<C&>(c).*fn)(ctx);
                });
        }
    };
};

struct ActionBinding {
    std::string action;
    GameObject* target = nullptr;
    std::string component;
    std::string operation;
    std::uint64_t targetId = 0;
};

template <>
struct FieldCodec<ActionBinding> {
    static const char* name() { return "action binding"; }
    static bool read(const Json& j, ActionBinding& out, FieldContext& ctx);
    static Json write(const ActionBinding& b);
};

class PlayerInput : public Component {
  public:
    std::vector<ActionBinding> actions;

    /// Binds an action in code (before the component is enabled, or call rebind()).
    void bind(std::string action, GameObject& target, std::string component, std::string operation);
    /// Subscribes again after the bindings list changed.
    void rebind();

    void onEnable() override;
    void onDisable() override;

  private:
    void subscribeAll();
    void unsubscribeAll();
    void dispatch(std::size_t index, const InputContext& c);
    std::vector<std::pair<std::string, SubscriptionId>> subscriptions_;
};

}  // namespace engine
