/*
 * Turns a bindings document into a BindingSet and is strict about it: an unknown key, a wrong type
 * or an unknown name ends the parse with false. parseBindings checks the top level and hands each
 * action to readAction, which picks the list readers by the action's kind. The readers pass a
 * growing path down and share one Reader, so the message written at the point of failure names the
 * exact place. Actions read before a failure stay in the output, so it is complete only when the
 * result is true.
 */
#include "engine/input/bindings.h"

#include <SDL.h>

#include "engine/core/registry.h"
#include "engine/core/scene_loader.h"

namespace engine {

namespace {
constexpr int kFormat = 1;

// Holds references, so the file name and the error string must outlive it. fail() returns false so
// that a reader can report and leave in one statement.
struct Reader {
    const std::string& file;
    std::string& error;
    bool fail(const std::string& where, const std::string& what) {
        error = file + ": " + where + ": " + what;
        return false;
    }
};

// Appends to the list without clearing it, and stops at the first bad entry with the earlier ones
// already added. Repeated names are kept.
bool readKeyList(const Json& j, const std::string& where, std::vector<std::int32_t>& out,
                 Reader& r) {
    if (!j.is_array()) return r.fail(where, "expected a list of key names, got " + describeJson(j));
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (!j[i].is_string()) return r.fail(at, "expected a key name, got " + describeJson(j[i]));
        SDL_Keycode k = SDL_GetKeyFromName(j[i].get<std::string>().c_str());
        if (k == SDLK_UNKNOWN)
            return r.fail(at, "unknown key name \"" + j[i].get<std::string>() + "\"");
        out.push_back(k);
    }
    return true;
}

bool readButtonList(const Json& j, const std::string& where, std::vector<int>& out, Reader& r) {
    if (!j.is_array())
        return r.fail(where, "expected a list of controller button names, got " + describeJson(j));
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (!j[i].is_string())
            return r.fail(at, "expected a controller button name, got " + describeJson(j[i]));
        SDL_GameControllerButton b =
            SDL_GameControllerGetButtonFromString(j[i].get<std::string>().c_str());
        if (b == SDL_CONTROLLER_BUTTON_INVALID)
            return r.fail(at, "unknown controller button \"" + j[i].get<std::string>() +
                                  "\" (a, b, x, y, back, start, leftshoulder, dpup, ...)");
        out.push_back(b);
    }
    return true;
}

// Serves both keys and buttons: the list reader passed in decides what an entry may be. A
// direction left out of the object keeps its empty list, so a binding may cover one axis only.
template <class T, class ReadList>
bool readDirections(const Json& j, const std::string& where, std::array<std::vector<T>, 4>& out,
                    Reader& r, ReadList readList) {
    if (!j.is_object())
        return r.fail(where,
                      "expected {\"left\": [...], \"right\": [...], \"up\": [...], "
                      "\"down\": [...]}, got " +
                          describeJson(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        int dir = -1;
        // The index in kDirectionNames is the Direction value, so "up" lands in out[3] whatever
        // the order in the file.
        for (int d = 0; d < 4; ++d)
            if (it.key() == kDirectionNames[d]) dir = d;
        if (dir < 0)
            return r.fail(where, "unknown direction \"" + it.key() + "\" (left, right, up, down)");
        if (!readList(it.value(), where + "." + it.key(), out[dir], r)) return false;
    }
    return true;
}

bool readSticks(const Json& j, const std::string& where, std::vector<StickBinding>& out,
                Reader& r) {
    if (!j.is_array()) return r.fail(where, "expected a list of sticks, got " + describeJson(j));
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const Json& s = j[i];
        StickBinding b;
        std::string name;
        // The short form, a plain "left" or "right", keeps the default dead zone of StickBinding.
        if (s.is_string()) {
            name = s.get<std::string>();
        } else if (s.is_object() && s.contains("stick") && s["stick"].is_string()) {
            name = s["stick"].get<std::string>();
            for (auto it = s.begin(); it != s.end(); ++it) {
                if (it.key() == "stick") continue;
                if (it.key() != "deadZone") return r.fail(at, "unknown key \"" + it.key() + "\"");
                // 1 is refused because applyDeadZone divides by 1 - deadZone. The test is made on
                // the float, so a number that rounds up to 1 is refused too.
                if (!it.value().is_number() || it.value().get<float>() < 0 ||
                    it.value().get<float>() >= 1)
                    return r.fail(at + ".deadZone",
                                  "expected a number from 0 up to (not including) 1, got " +
                                      describeJson(it.value()));
                b.deadZone = it.value().get<float>();
            }
        } else {
            return r.fail(at,
                          "expected \"left\", \"right\" or {\"stick\": ..., \"deadZone\": ...}");
        }
        if (name == "left")
            b.stick = 0;
        else if (name == "right")
            b.stick = 1;
        else
            return r.fail(at, "unknown stick \"" + name + "\" (left or right)");
        out.push_back(b);
    }
    return true;
}

bool readAction(const std::string& name, const Json& j, ActionBindings& a, Reader& r) {
    const std::string where = "actions." + name;
    if (!j.is_object()) return r.fail(where, "expected an object, got " + describeJson(j));
    a.name = name;
    // The kind is read ahead of the loop because it decides the shape of "keys" and "buttons": a
    // flat list for a button, an object by direction for a vector. The loop meets the keys in
    // sorted order, where "buttons" comes before "kind".
    if (!j.contains("kind") || !j["kind"].is_string())
        return r.fail(where, "\"kind\" must be \"button\" or \"vector\"");
    const std::string kind = j["kind"].get<std::string>();
    if (kind == "button")
        a.kind = ActionKind::Button;
    else if (kind == "vector")
        a.kind = ActionKind::Vector;
    else
        return r.fail(where + ".kind", "expected \"button\" or \"vector\", got \"" + kind + "\"");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const std::string at = where + "." + k;
        if (k == "kind" || k == "comment") continue;
        bool ok = true;
        if (k == "keys") {
            ok = a.kind == ActionKind::Button
                     ? readKeyList(it.value(), at, a.keys, r)
                     : readDirections(it.value(), at, a.directionKeys, r, readKeyList);
        } else if (k == "buttons") {
            ok = a.kind == ActionKind::Button
                     ? readButtonList(it.value(), at, a.buttons, r)
                     : readDirections(it.value(), at, a.directionButtons, r, readButtonList);
        } else if (k == "sticks") {
            if (a.kind != ActionKind::Vector) return r.fail(at, "sticks feed vector actions only");
            ok = readSticks(it.value(), at, a.sticks, r);
        } else {
            return r.fail(where, "unknown key \"" + k + "\" (kind, keys, buttons, sticks)");
        }
        if (!ok) return false;
    }
    return true;
}
}  // namespace

// Empties the output before the first check, so a refused document leaves none of the earlier
// actions in it.
bool parseBindings(const Json& doc, const std::string& file, BindingSet& out, std::string& error) {
    Reader r{file, error};
    out.actions.clear();
    if (!doc.is_object()) return r.fail("top level", "expected an object");
    // Indexing a const JSON object requires the key to exist, so contains() has to be asked first,
    // here and in the other checks.
    if (!doc.contains("format") || doc["format"] != kFormat)
        return r.fail("format",
                      "expected 1, got " +
                          (doc.contains("format") ? describeJson(doc["format"]) : "nothing"));
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "format" && it.key() != "actions" && it.key() != "comment")
            return r.fail("top level", "unknown key \"" + it.key() + "\"");
    if (!doc.contains("actions") || !doc["actions"].is_object())
        return r.fail("actions", "expected an object of actions by name");
    // A JSON object holds each key once and is walked in sorted order, so action names are unique
    // and their order in the set does not follow the file.
    for (auto it = doc["actions"].begin(); it != doc["actions"].end(); ++it) {
        if (it.key().empty()) return r.fail("actions", "an action needs a name");
        ActionBindings a;
        if (!readAction(it.key(), it.value(), a, r)) return false;
        out.actions.push_back(std::move(a));
    }
    return true;
}

// When the file cannot be read the output stays untouched; once parsing starts it is emptied.
bool loadBindingsFile(Runtime& runtime, const std::string& contentPath, BindingSet& out,
                      std::string& error) {
    Json doc;
    if (!SceneLoader::readJsonFile(runtime, contentPath, doc, error)) return false;
    return parseBindings(doc, contentPath, out, error);
}

}  // namespace engine
