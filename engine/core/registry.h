// Reflection: one entry per component type with its name, factory, fields (name, type,
// default, description) and operations callable by name. Scene files, map object properties,
// interface bindings, animation events and delayed calls all go through it.
//
// A component registers itself from its .cpp, under a name of its own (the libraries are
// built in batches of sources compiled together, where a second `reg` would clash):
//   static engine::Registration<Exit> exitRegistration("Exit", "Level exit", [](auto& t) {
//       t.field("sceneName", &Exit::sceneName, "number of the next level");
//       t.op("Open", &Exit::Open);
//   });
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

using Json = nlohmann::json;
class LoadContext;

/// The argument of an operation called by name.
struct OpArg {
    enum class Kind { None, Int, Float, Bool, String };
    Kind kind = Kind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    static OpArg none() { return {}; }
    static OpArg ofInt(int v) { return {Kind::Int, v, float(v), v != 0, {}}; }
    static OpArg ofFloat(float v) { return {Kind::Float, int(v), v, v != 0, {}}; }
    static OpArg ofBool(bool v) { return {Kind::Bool, v, float(v), v, {}}; }
    static OpArg ofString(std::string v) { return {Kind::String, 0, 0, false, std::move(v)}; }
};

/// What a field reader needs: where the value comes from (for messages) and the load in
/// progress (for references resolved after every object exists).
struct FieldContext {
    Runtime* runtime = nullptr;
    LoadContext* load = nullptr;  // null when set outside a file load
    GameObject* owner = nullptr;
    std::string error;  // set by a reader that fails: what was expected
};

/// How one field type is read from and written to JSON. Modules specialise it for their
/// own types (assets, enums).
template <class T, class Enable = void>
struct FieldCodec;

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::string description;
    Json defaultValue;
    std::function<bool(Component&, const Json&, FieldContext&)> read;
    std::function<Json(const Component&)> write;
};

struct OperationInfo {
    std::string name;
    OpArg::Kind argKind = OpArg::Kind::None;
    std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::string description;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    /// The field of that name, or null.
    const FieldInfo* field(std::string_view n) const;
    /// The operation of that name, or null.
    const OperationInfo* operation(std::string_view n) const;
};

/// The table of every registered component type.
class Registry {
  public:
    /// The process-wide table (filled by static registrations before main).
    static Registry& instance();
    /// Adds a type; a second registration of the same name replaces the first.
    void add(std::unique_ptr<TypeInfo> type);
    /// The type of that name, or null.
    const TypeInfo* find(std::string_view name) const;
    /// Makes a component of a registered type, or null for an unknown name.
    std::unique_ptr<Component> create(std::string_view name) const;
    /// Calls an operation by name; false (and an error logged) when it does not exist.
    static bool call(Component& target, std::string_view operation, const OpArg& arg);
    /// Marks a component as being of a registered type (for components made in code).
    static void stamp(Component& c, const TypeInfo* t) { c.type_ = t; }

  private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

namespace detail {
template <class A>
OpArg::Kind argKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return OpArg::Kind::Bool;
    else if constexpr (std::is_integral_v<D>)
        return OpArg::Kind::Int;
    else if constexpr (std::is_floating_point_v<D>)
        return OpArg::Kind::Float;
    else
        return OpArg::Kind::String;
}
template <class A>
std::decay_t<A> argValue(const OpArg& a) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return a.kind == OpArg::Kind::String ? a.s == "true" : a.b;
    else if constexpr (std::is_integral_v<D>) {
        if (a.kind == OpArg::Kind::String) return static_cast<D>(std::atoi(a.s.c_str()));
        return static_cast<D>(a.kind == OpArg::Kind::Float ? a.f : a.i);
    } else if constexpr (std::is_floating_point_v<D>) {
        if (a.kind == OpArg::Kind::String) return static_cast<D>(std::atof(a.s.c_str()));
        return static_cast<D>(a.kind == OpArg::Kind::Int ? a.i : a.f);
    } else {
        if (a.kind == OpArg::Kind::Int) return std::to_string(a.i);
        return a.s;
    }
}
}  // namespace detail

/// Fills one TypeInfo for component class C.
template <class C>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// Registers a field held as a data member of C or of a base class it shares with others.
    template <class T, class B>
    requires std::is_base_of_v<B, C> TypeBuilder& field(std::string name, T B::*member,
                                                        std::string description = {}) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldCodec<T>::name();
        f.description = std::move(description);
        f.read = [member](Component& c, const Json& j, FieldContext& ctx) {
            return FieldCodec<T>::read(j, static_cast<C&>(c).*member, ctx);
        };
        f.write = [member](const Component& c) {
            return FieldCodec<T>::write(static_cast<const C&>(c).*member);
        };
        C sample;
        f.defaultValue = FieldCodec<T>::write(sample.*member);
        info_.fields.push_back(std::move(f));
        return *this;
    }
    /// Registers an operation without argument (of C or of a base class).
    template <class R, class B>
    requires std::is_base_of_v<B, C> TypeBuilder& op(std::string name, R (B::*fn)()) {
        info_.operations.push_back(
            {std::move(name), OpArg::Kind::None,
             [fn](Component& c, const OpArg&) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    /// Registers an operation with one argument (int, float, bool or string).
    template <class R, class A>
    TypeBuilder& op(std::string name, R (C::*fn)(A)) {
        info_.operations.push_back(
            {std::move(name), detail::argKindOf<A>(), [fn](Component& c, const OpArg& a) {
                 (static_cast<C&>(c).*fn)(detail::argValue<A>(a));
             }});
        return *this;
    }
    /// Registers an operation given as a callable taking (C&, const OpArg&).
    TypeBuilder& opCustom(std::string name, OpArg::Kind kind,
                          std::function<void(C&, const OpArg&)> fn) {
        info_.operations.push_back({std::move(name), kind, [fn](Component& c, const OpArg& a) {
                                        fn(static_cast<C&>(c), a);
                                    }});
        return *this;
    }

  private:
    TypeInfo& info_;
};

/// Registers component class C under a name when constructed (at static initialisation).
template <class C>
struct Registration {
    Registration(std::string name, std::string description,
                 const std::function<void(TypeBuilder<C>&)>& describe = {}) {
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->description = std::move(description);
        const TypeInfo* raw = info.get();
        info->create = [raw]() -> std::unique_ptr<Component> {
            auto c = std::make_unique<C>();
            Registry::stamp(*c, raw);
            return c;
        };
        TypeBuilder<C> b(*info);
        if (describe) describe(b);
        Registry::instance().add(std::move(info));
    }
};

// ---- field codecs for the common types ------------------------------------------------

/// Describes a JSON value briefly for error messages: `"abc"`, `12`, `an object`.
std::string describeJson(const Json& j);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static const char* name() { return std::is_integral_v<T> ? "int" : "float"; }
    static bool read(const Json& j, T& out, FieldContext& ctx) {
        if constexpr (std::is_integral_v<T>) {
            // Converting a number the field cannot hold is undefined: check before converting.
            bool whole = j.is_number_integer(), fits = false;
            if (j.is_number_unsigned()) {
                fits = std::in_range<T>(j.get<std::uint64_t>());
            } else if (whole) {
                fits = std::in_range<T>(j.get<std::int64_t>());
            } else if (j.is_number_float()) {
                const double d = j.get<double>();
                whole = std::isfinite(d) && std::trunc(d) == d;
                // Exclusive top 2^digits and, when signed, inclusive bottom -2^digits: both exact.
                const double top = std::ldexp(1.0, std::numeric_limits<T>::digits);
                fits = whole && d < top && d >= (std::is_signed_v<T> ? -top : 0.0);
            }
            if (!whole) {
                ctx.error = "expected an integer, got " + describeJson(j);
                return false;
            }
            if (!fits) {
                ctx.error = describeJson(j) + " is out of range for this field";
                return false;
            }
        } else if (!j.is_number()) {
            ctx.error = "expected a number, got " + describeJson(j);
            return false;
        } else if (std::abs(j.get<double>()) > static_cast<double>(std::numeric_limits<T>::max())) {
            ctx.error = describeJson(j) + " is too large for this field";
            return false;
        }
        out = j.get<T>();
        return true;
    }
    static Json write(const T& v) { return v; }
};
template <>
struct FieldCodec<bool> {
    static const char* name() { return "bool"; }
    static bool read(const Json& j, bool& out, FieldContext& ctx) {
        if (!j.is_boolean()) {
            ctx.error = "expected true or false, got " + describeJson(j);
            return false;
        }
        out = j.get<bool>();
        return true;
    }
    static Json write(bool v) { return v; }
};
template <>
struct FieldCodec<std::string> {
    static const char* name() { return "string"; }
    static bool read(const Json& j, std::string& out, FieldContext& ctx) {
        if (j.is_number_integer()) {  // designers often type numbers where text is kept
            out = std::to_string(j.get<long long>());
            return true;
        }
        if (!j.is_string()) {
            ctx.error = "expected a string, got " + describeJson(j);
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
    static Json write(const std::string& v) { return v; }
};
template <>
struct FieldCodec<Vec2> {
    static const char* name() { return "vec2"; }
    static bool read(const Json& j, Vec2& out, FieldContext& ctx);
    static Json write(Vec2 v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vec3> {
    static const char* name() { return "vec3"; }
    static bool read(const Json& j, Vec3& out, FieldContext& ctx);
    static Json write(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Color> {
    static const char* name() { return "color"; }
    static bool read(const Json& j, Color& out, FieldContext& ctx);
    static Json write(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }
};
template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string nameStr() { return std::string("list of ") + FieldCodec<T>::name(); }
    static const char* name() {
        static const std::string n = nameStr();
        return n.c_str();
    }
    static bool read(const Json& j, std::vector<T>& out, FieldContext& ctx) {
        if (!j.is_array()) {
            ctx.error = "expected a list, got " + describeJson(j);
            return false;
        }
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!FieldCodec<T>::read(j[i], out[i], ctx)) {
                ctx.error = "entry " + std::to_string(i) + ": " + ctx.error;
                return false;
            }
        }
        return true;
    }
    static Json write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldCodec<T>::write(e));
        return a;
    }
};

/// A table from an integer key to a value, created holding every key the game lists in
/// `Keys`: `Keys::values`, a list of ints in the order they are read, and `Keys::what`, what
/// one key is ("ratio"), for messages. Files may set any of the keys, and only integer keys.
template <class T, class Keys>
struct KeyedTable : std::map<int, T> {
    KeyedTable() {
        for (int key : Keys::values) this->emplace(key, T{});
    }
};
template <class T, class Keys>
struct FieldCodec<KeyedTable<T, Keys>> {
    static std::string nameStr() {
        return std::string(Keys::what) + " table of " + FieldCodec<T>::name();
    }
    static const char* name() {
        static const std::string n = nameStr();
        return n.c_str();
    }
    static std::string keyExamples() {
        std::string examples;
        for (int key : Keys::values) {
            if (examples.size() > 8) return examples + ", ...";
            examples += (examples.empty() ? "\"" : ", \"") + std::to_string(key) + "\"";
        }
        return examples;
    }
    static bool read(const Json& j, KeyedTable<T, Keys>& out, FieldContext& ctx) {
        if (!j.is_object()) {
            ctx.error = std::string("expected an object of ") + Keys::what + " keys (" +
                        keyExamples() + "), got " + describeJson(j);
            return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            char* end = nullptr;
            long key = std::strtol(it.key().c_str(), &end, 10);
            if (it.key().empty() || *end != '\0') {
                ctx.error = "key \"" + it.key() + "\" is not a " + Keys::what;
                return false;
            }
            if (!FieldCodec<T>::read(it.value(), out[static_cast<int>(key)], ctx)) {
                ctx.error = std::string(Keys::what) + " " + it.key() + ": " + ctx.error;
                return false;
            }
        }
        return true;
    }
    static Json write(const KeyedTable<T, Keys>& v) {
        Json o = Json::object();
        for (auto& [k, e] : v) o[std::to_string(k)] = FieldCodec<T>::write(e);
        return o;
    }
};

/// Resolves a reference written in a file: "/Root/Child" from the scene's roots, "./A" or
/// "../B" relative to the owner, "@id" a load-local id, null for none. The setter runs once
/// every object of the load exists; a reference that cannot be resolved is a load error.
bool deferObjectReference(const Json& j, FieldContext& ctx,
                          std::function<bool(GameObject*, std::string& error)> setter);

template <>
struct FieldCodec<GameObject*> {
    static const char* name() { return "object"; }
    static bool read(const Json& j, GameObject*& out, FieldContext& ctx) {
        out = nullptr;
        GameObject** slot = &out;
        return deferObjectReference(j, ctx, [slot](GameObject* o, std::string&) {
            *slot = o;
            return true;
        });
    }
    static Json write(GameObject* o) { return o ? Json("/" + o->path()) : Json(nullptr); }
};

template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static const char* name() { return "component"; }
    static bool read(const Json& j, T*& out, FieldContext& ctx) {
        out = nullptr;
        T** slot = &out;
        return deferObjectReference(j, ctx, [slot](GameObject* o, std::string& error) {
            if (!o) {
                *slot = nullptr;
                return true;
            }
            *slot = o->getComponent<T>();
            if (!*slot) {
                error = "object \"" + o->path() + "\" has no component of the expected kind";
                return false;
            }
            return true;
        });
    }
    static Json write(T* c) { return c ? Json("/" + c->gameObject().path()) : Json(nullptr); }
};

/// A template object (a prefab file or an inline definition) that can be copied at run time.
struct Prefab {
    std::shared_ptr<const Json> definition;  // one object, as in a scene file
    std::string file;                        // where it came from, for messages
    /// True if the prefab holds a definition.
    explicit operator bool() const { return definition != nullptr; }
};
template <>
struct FieldCodec<Prefab> {
    static const char* name() { return "prefab"; }
    static bool read(const Json& j, Prefab& out, FieldContext& ctx);
    static Json write(const Prefab& p) { return p.file.empty() ? Json(nullptr) : Json(p.file); }
};

}  // namespace engine
