/*
 * Reads, writes, checks and runs calls to component operations that are stored by name. Reading
 * validates the JSON shape first and leaves the target empty; a callback given to
 * deferObjectReference then runs checkOperation on the object found and fills in the pointer and
 * id. invoke looks the object and component up again on each call, since either may have gone
 * since loading. The pseudo component "GameObject" is handled before the component lookup in both
 * checkOperation and invoke.
 */
#include "engine/ui/binding.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace engine {

namespace {
constexpr const char* kObjectPseudoComponent = "GameObject";

// Returns the first live component whose registered type has exactly this name, or null.
// Components without a type are skipped, and so are destroyed ones still in the list.
Component* findComponent(GameObject& o, const std::string& typeName) {
    for (auto& c : o.components())
        if (c->type() && c->type()->name == typeName && !c->destroyed()) return c.get();
    return nullptr;
}

bool readArgument(const Json& j, OpArg& out, FieldContext& ctx) {
    if (j.is_null())
        out = OpArg::none();
    else if (j.is_boolean())
        out = OpArg::ofBool(j.get<bool>());
    else if (j.is_number_integer())
        out = OpArg::ofInt(j.get<int>());
    else if (j.is_number())
        out = OpArg::ofFloat(j.get<float>());
    else if (j.is_string())
        out = OpArg::ofString(j.get<std::string>());
    else {
        ctx.error = "\"argument\" must be an integer, number, flag or text, got " + describeJson(j);
        return false;
    }
    return true;
}

Json writeArgument(const OpArg& a) {
    switch (a.kind) {
        case OpArg::Kind::Int:
            return a.i;
        case OpArg::Kind::Float:
            return a.f;
        case OpArg::Kind::Bool:
            return a.b;
        case OpArg::Kind::String:
            return a.s;
        default:
            return nullptr;
    }
}
}  // namespace

// Nothing is checked here, so a wrong component or operation name only shows when the binding is
// invoked.
OperationBinding::OperationBinding(GameObject& t, std::string comp, std::string op, OpArg arg)
    : target(&t),
      component(std::move(comp)),
      operation(std::move(op)),
      argument(std::move(arg)),
      targetId(t.id()) {}

// On success `error` is left untouched; only a false result gives it a meaning.
bool checkOperation(GameObject& target, const std::string& component, const std::string& operation,
                    std::string& error) {
    if (component == kObjectPseudoComponent) {
        if (operation == "SetActive") return true;
        error = "an object has only the operation \"SetActive\", not \"" + operation + "\"";
        return false;
    }
    Component* c = findComponent(target, component);
    if (!c) {
        error = "object \"" + target.path() + "\" has no component \"" + component + "\"";
        return false;
    }
    if (!c->type()->operation(operation)) {
        error = "component \"" + component + "\" has no operation \"" + operation + "\"";
        return false;
    }
    return true;
}

bool OperationBinding::invoke(Runtime& rt, const OpArg& passed) const {
    // The binding's own argument wins: with 3 stored and 0.5 passed by a slider, the operation
    // receives 3.
    const OpArg& arg = argument.kind == OpArg::Kind::None ? passed : argument;
    // With an id set, the object is found by id and the stored pointer is not touched, as it may
    // dangle once the object is gone. The pointer serves only bindings whose id is 0.
    GameObject* t = targetId ? rt.objectById(targetId) : target;
    // An object marked destroyed can still be found, so it is treated as gone too.
    if (t && t->destroyed()) t = nullptr;
    if (!t) {
        log::error("cannot call " + component + "." + operation + ": its target object is gone");
        return false;
    }
    if (component == kObjectPseudoComponent && operation == "SetActive") {
        // Text counts as on only when it is exactly "true"; "True" or "1" switches the object off.
        t->setActive(arg.kind == OpArg::Kind::String ? arg.s == "true" : arg.b);
        return true;
    }
    Component* c = findComponent(*t, component);
    if (!c) {
        log::error("cannot call " + component + "." + operation + ": object \"" + t->path() +
                   "\" has no component \"" + component + "\"");
        return false;
    }
    return Registry::call(*c, operation, arg);
}

// Results are dropped, so a binding that fails does not stop the ones after it.
void invokeAll(Runtime& runtime, const std::vector<OperationBinding>& bindings,
               const OpArg& passed) {
    // Index loop: an operation may change the list it was called from.
    for (std::size_t i = 0; i < bindings.size(); ++i) bindings[i].invoke(runtime, passed);
}

bool FieldCodec<OperationBinding>::read(const Json& j, OperationBinding& out, FieldContext& ctx) {
    if (!j.is_object()) {
        ctx.error = "expected {\"target\", \"component\", \"operation\", \"argument\"}, got " +
                    describeJson(j);
        return false;
    }
    // Unknown keys are errors so that a misspelt "argument" is reported instead of silently
    // dropped. "comment" is accepted and ignored.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "target" && k != "component" && k != "operation" && k != "argument" &&
            k != "comment") {
            ctx.error =
                "unknown key \"" + k + "\" (expected target, component, operation, argument)";
            return false;
        }
    }
    for (const char* key : {"component", "operation"}) {
        if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty()) {
            ctx.error = std::string("\"") + key + "\" must name a " +
                        (key[0] == 'c' ? "component type" : "operation");
            return false;
        }
    }
    out.component = j["component"].get<std::string>();
    out.operation = j["operation"].get<std::string>();
    out.argument = {};
    if (j.contains("argument") && !readArgument(j["argument"], out.argument, ctx)) return false;
    // Clears what an earlier read may have left, so the binding has no target until the reference
    // resolves.
    out.target = nullptr;
    out.targetId = 0;
    // An absent or null target becomes ".", the object holding the binding.
    Json ref = j.contains("target") && !j["target"].is_null() ? j["target"] : Json(".");
    // The callback keeps this address and reads the names through it, so the binding must stay in
    // place until the callback has run.
    OperationBinding* slot = &out;
    return deferObjectReference(ref, ctx, [slot](GameObject* o, std::string& error) {
        if (!checkOperation(*o, slot->component, slot->operation, error)) return false;
        slot->target = o;
        slot->targetId = o->id();
        return true;
    });
}

Json FieldCodec<OperationBinding>::write(const OperationBinding& b) {
    Json j;
    // The leading slash writes the target as a path from the root, so it does not depend on which
    // object holds the binding.
    j["target"] = b.target ? Json("/" + b.target->path()) : Json(nullptr);
    j["component"] = b.component;
    j["operation"] = b.operation;
    if (b.argument.kind != OpArg::Kind::None) j["argument"] = writeArgument(b.argument);
    return j;
}

}  // namespace engine
