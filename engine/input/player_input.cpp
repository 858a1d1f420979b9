/*
 * Connects input actions to component operations named in scene data. Reading a binding checks its
 * names once the target object is resolved. Enabling the component then subscribes one callback
 * per list entry, and each callback carries only the entry's index. When an action fires, dispatch
 * finds the target, component and operation afresh, so objects may come and go between events. The
 * table of input operations is shared by the load check and by dispatch.
 */
#include "engine/input/player_input.h"

#include <map>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/input/link.h"

namespace engine {

static Registration<PlayerInput> playerInputRegistration(
    "PlayerInput", "Calls component operations on the callbacks of input actions", [](auto& t) {
        t.field("actions", &PlayerInput::actions,
                "{action, target, component, operation} per bound action");
    });
void input_link::playerInput() {}

namespace {
// By type, then operation; a lookup by views of the names copies neither (it runs on every
// input event).
struct NamePairLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        const std::string_view at = a.first, bt = b.first;
        // The operation decides only between equal types: ("Door", "Open") sorts before ("Player",
        // "Jump").
        if (at != bt) return at < bt;
        return std::string_view(a.second) < std::string_view(b.second);
    }
};
using OpTable = std::map<std::pair<std::string, std::string>, InputOperations::Fn, NamePairLess>;
// Built on the first call, so registrations run by static initialisers of other source files can
// add to it whatever order those files start in.
OpTable& table() {
    static OpTable t;
    return t;
}

// Returns the first live match in component order. A result always has a type, which lets callers
// use type() without a null check.
Component* findComponent(GameObject& o, std::string_view typeName) {
    for (auto& c : o.components())
        if (c->type() && c->type()->name == typeName && !c->destroyed()) return c.get();
    return nullptr;
}

// The plain operations a binding can fall back to: no argument, or a flag.
bool usablePlainOperation(const OperationInfo* op) {
    return op && (op->argKind == OpArg::Kind::None || op->argKind == OpArg::Kind::Bool);
}

// Looks up the operation in the same order as dispatch, so a binding accepted here is one that
// dispatch can call.
bool checkBinding(GameObject& target, const ActionBinding& b, std::string& error) {
    Component* c = findComponent(target, b.component);
    if (!c) {
        error = "object \"" + target.path() + "\" has no component \"" + b.component + "\"";
        return false;
    }
    if (InputOperations::find(b.component, b.operation)) return true;
    const OperationInfo* op = c->type()->operation(b.operation);
    if (usablePlainOperation(op)) return true;
    error = "component \"" + b.component + "\" has no input operation \"" + b.operation + "\"" +
            (op ? " (its plain operation of that name takes an argument other than a flag)" : "");
    return false;
}
}  // namespace

void InputOperations::add(const std::string& typeName, const std::string& operation, Fn fn) {
    table()[{typeName, operation}] = std::move(fn);
}

// The pointer leads into the map's own entry, which stays in place while other operations are
// added.
const InputOperations::Fn* InputOperations::find(std::string_view typeName,
                                                 std::string_view operation) {
    auto it = table().find(std::pair<std::string_view, std::string_view>(typeName, operation));
    return it == table().end() ? nullptr : &it->second;
}

bool FieldCodec<ActionBinding>::read(const Json& j, ActionBinding& out, FieldContext& ctx) {
    if (!j.is_object()) {
        ctx.error = "expected {\"action\", \"target\", \"component\", \"operation\"}, got " +
                    describeJson(j);
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "action" && k != "target" && k != "component" && k != "operation" &&
            k != "comment") {
            ctx.error = "unknown key \"" + k + "\" (expected action, target, component, operation)";
            return false;
        }
    }
    for (const char* key : {"action", "component", "operation"}) {
        if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty()) {
            ctx.error = std::string("\"") + key + "\" must be a name";
            return false;
        }
    }
    // The names must be stored before the reference is resolved, because the callback below checks
    // them through the slot.
    out.action = j["action"].get<std::string>();
    out.component = j["component"].get<std::string>();
    out.operation = j["operation"].get<std::string>();
    out.target = nullptr;
    out.targetId = 0;
    Json ref = j.contains("target") && !j["target"].is_null() ? j["target"] : Json(".");
    // The callback writes through this pointer, so if it runs later the binding must still be at
    // the same address.
    ActionBinding* slot = &out;
    return deferObjectReference(ref, ctx, [slot](GameObject* o, std::string& error) {
        if (!checkBinding(*o, *slot, error)) return false;
        slot->target = o;
        slot->targetId = o->id();
        return true;
    });
}

Json FieldCodec<ActionBinding>::write(const ActionBinding& b) {
    Json j;
    j["action"] = b.action;
    // A null target is read back as ".", the same default as a missing one. A resolved target is
    // written as a full path, even if it was first given relative to its object.
    j["target"] = b.target ? Json("/" + b.target->path()) : Json(nullptr);
    j["component"] = b.component;
    j["operation"] = b.operation;
    return j;
}

void PlayerInput::bind(std::string action, GameObject& target, std::string component,
                       std::string operation) {
    actions.push_back(
        {std::move(action), &target, std::move(component), std::move(operation), target.id()});
}

void PlayerInput::rebind() {
    // Dropping the old subscriptions first keeps an entry from being called twice per event. A
    // disabled component stops here and subscribes in onEnable.
    unsubscribeAll();
    if (isActiveAndEnabled()) subscribeAll();
}

void PlayerInput::onEnable() {
    subscribeAll();
}
void PlayerInput::onDisable() {
    unsubscribeAll();
}

void PlayerInput::subscribeAll() {
    auto* input = runtime().service<InputSystem>();
    if (!input) {
        if (!actions.empty())
            log::warning("\"" + gameObject().path() +
                         "\": PlayerInput: no input service to listen to");
        return;
    }
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const ActionBinding& b = actions[i];
        // Captures the index and not the entry's address, since adding to the list can move its
        // entries. After a reorder, an old subscription would use whichever entry now has its
        // index, until rebind() is called.
        SubscriptionId id =
            input->subscribe(b.action, [this, i](const InputContext& c) { dispatch(i, c); });
        if (!id) {
            log::error("\"" + gameObject().path() + "\": PlayerInput: no input action \"" +
                       b.action + "\" in the bindings");
            continue;
        }
        // Keeps its own copy of the action name, so unsubscribing still works after the list has
        // been edited.
        subscriptions_.push_back({b.action, id});
    }
}

void PlayerInput::unsubscribeAll() {
    if (auto* input = runtime().service<InputSystem>())
        for (auto& [action, id] : subscriptions_) input->unsubscribe(action, id);
    subscriptions_.clear();
}

void PlayerInput::dispatch(std::size_t index, const InputContext& c) {
    // The list may have become shorter since this callback was subscribed.
    if (index >= actions.size()) return;
    const ActionBinding& b = actions[index];
    // Looks the target up by id, because the stored pointer may outlive its object. Id 0 means the
    // object holding this component.
    GameObject* t = b.targetId ? runtime().objectById(b.targetId) : &gameObject();
    if (!t || !t->activeInHierarchy()) return;  // a hidden or destroyed target hears nothing
    Component* comp = findComponent(*t, b.component);
    if (!comp || !comp->isActiveAndEnabled()) return;
    if (const InputOperations::Fn* fn = InputOperations::find(b.component, b.operation)) {
        (*fn)(*comp, c);
        return;
    }
    const OperationInfo* op = comp->type()->operation(b.operation);
    // Bindings added by bind() do not go through checkBinding, so one with an unknown operation
    // ends here without a message.
    if (!usablePlainOperation(op)) return;
    if (op->argKind == OpArg::Kind::Bool) {
        // Started is skipped because Performed follows it at once, and the flag would arrive
        // twice. A button gives true, then false. A vector going from (0, 0) to (0.5, 0), (1, 0)
        // and back to zero gives true, true, false.
        if (c.phase != InputContext::Started)
            op->call(*comp, OpArg::ofBool(c.phase == InputContext::Performed));
    } else if (c.phase == InputContext::Performed) {
        op->call(*comp, {});
    }
}

}  // namespace engine
