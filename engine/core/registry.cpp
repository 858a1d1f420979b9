/*
 * Finds component types and their members by name, calls operations on live components and turns
 * JSON values into fields. A reader that fails returns false and leaves the reason in ctx.error;
 * the vector and colour readers write out only once the whole value is good. References to objects
 * are merely queued during a load and set later, when their targets exist.
 */
#include "engine/core/registry.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"

namespace engine {

// The first field of a name wins, the reverse of operation(). The pointer reaches into the fields
// vector, so it holds only until that vector grows.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
const OperationInfo* TypeInfo::operation(std::string_view n) const {
    // The last registration of a name wins, so a derived type can replace a base operation.
    for (auto it = operations.rbegin(); it != operations.rend(); ++it)
        if (it->name == n) return &*it;
    return nullptr;
}

Registry& Registry::instance() {
    // Built on first use, so registrations in other sources may arrive in whatever order static
    // initialisation runs.
    static Registry r;
    return r;
}
void Registry::add(std::unique_ptr<TypeInfo> type) {
    // Copied first, because the pointer it is read through is moved away on the next line.
    std::string name = type->name;
    types_[name] = std::move(type);
}
const TypeInfo* Registry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}
std::unique_ptr<Component> Registry::create(std::string_view name) const {
    const TypeInfo* t = find(name);
    return t ? t->create() : nullptr;
}

bool Registry::call(Component& target, std::string_view operation, const OpArg& arg) {
    const TypeInfo* t = target.type();
    // A component without a stamped type has no operations, and ends in the same error as an
    // unknown name.
    const OperationInfo* op = t ? t->operation(operation) : nullptr;
    if (!op) {
        log::error("\"" + target.gameObject().path() +
                   "\": " + (t ? t->name : std::string("component")) + " has no operation \"" +
                   std::string(operation) + "\"");
        return false;
    }
    op->call(target, arg);
    return true;
}

std::string describeJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::string: {
            std::string s = j.get<std::string>();
            // Enough of a text to recognise it; a whole file pasted into a field stays readable.
            constexpr std::size_t kShownLength = 40;
            if (s.size() > kShownLength) s = s.substr(0, kShownLength) + "...";
            return "\"" + s + "\"";
        }
        default:
            return j.dump();
    }
}

namespace {
// out needs room for maxCount values. The count is checked before anything is stored, and places
// the list does not reach keep what the caller put there, which is how z becomes 0 and alpha 1
// when left out.
bool readFloats(const Json& j, float* out, int minCount, int maxCount, FieldContext& ctx,
                const char* what) {
    if (!j.is_array() || (int)j.size() < minCount || (int)j.size() > maxCount) {
        ctx.error = std::string("expected ") + what + ", got " + describeJson(j);
        return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.error = std::string("expected ") + what + ", got " + describeJson(j);
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}
}  // namespace

bool FieldCodec<Vec2>::read(const Json& j, Vec2& out, FieldContext& ctx) {
    float v[2] = {0, 0};
    if (!readFloats(j, v, 2, 2, ctx, "[x, y]")) return false;
    out = {v[0], v[1]};
    return true;
}
bool FieldCodec<Vec3>::read(const Json& j, Vec3& out, FieldContext& ctx) {
    float v[3] = {0, 0, 0};
    if (!readFloats(j, v, 2, 3, ctx, "[x, y] or [x, y, z]")) return false;
    out = {v[0], v[1], v[2]};
    return true;
}
bool FieldCodec<Color>::read(const Json& j, Color& out, FieldContext& ctx) {
    if (j.is_string()) {  // "#rrggbb" or "#rrggbbaa"
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            // stoi cannot throw here, as the digits were checked above. "#ff8000" gives 255, 128
            // and 0, so about (1, 0.5, 0), with alpha 1 for want of a fourth pair.
            auto byte = [&](int at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
            out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
            return true;
        }
        ctx.error = "expected a colour \"#rrggbb\" or [r, g, b, a], got " + describeJson(j);
        return false;
    }
    float v[4] = {1, 1, 1, 1};
    if (!readFloats(j, v, 3, 4, ctx, "a colour [r, g, b] or [r, g, b, a]")) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool deferObjectReference(const Json& j, FieldContext& ctx,
                          std::function<bool(GameObject*, std::string&)> setter) {
    // Nothing is queued for null; the pointer codecs have cleared the field before calling.
    if (j.is_null()) return true;
    if (!j.is_string() || j.get<std::string>().empty()) {
        ctx.error = "expected a reference (\"/Root/Child\", \"./Child\", \"@id\") or null, got " +
                    describeJson(j);
        return false;
    }
    if (!ctx.load) {
        ctx.error = "references can only be set from a file";
        return false;
    }
    // True here means queued, not found. The pointer codecs' setters hold the field's address, so
    // the field must not move before they run; the list codec meets this by resizing before it
    // reads its entries.
    ctx.load->refs.push_back({j, ctx.owner, ctx.load->where, std::move(setter)});
    return true;
}

bool FieldCodec<Prefab>::read(const Json& j, Prefab& out, FieldContext& ctx) {
    if (j.is_null()) {
        out = {};
        return true;
    }
    if (j.is_object()) {  // an inline template
        // A copy of its own, so the prefab does not depend on the JSON it was read from.
        out.definition = std::make_shared<Json>(j);
        out.file = ctx.load ? ctx.load->file : std::string("(inline)");
        return true;
    }
    if (!j.is_string()) {
        ctx.error = "expected a prefab file path or an inline object, got " + describeJson(j);
        return false;
    }
    if (!ctx.runtime) {
        ctx.error = "no runtime to load the prefab from";
        return false;
    }
    std::string err;
    if (!SceneLoader::loadPrefabDefinition(*ctx.runtime, j.get<std::string>(), out.definition,
                                           err)) {
        ctx.error = err;
        return false;
    }
    // Set only after the load succeeded; this path is what write() gives back.
    out.file = j.get<std::string>();
    return true;
}

}  // namespace engine
