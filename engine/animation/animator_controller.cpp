/*
 * Turns controller JSON into an AnimatorController, refusing the whole document at the first
 * problem. A Reader walks the sections in dependency order and resolves the names it meets into
 * indices of the vectors filled by earlier sections, so entries already in those vectors must keep
 * their places. fromText parses and then goes through fromJson; the asset loader reads a file,
 * goes through fromJson too, and then fills the sprite slots that the Reader only sized. Failure
 * travels up as false or null together with a message in the caller's error string. The lookups by
 * name and the choice of sprite set also serve callers after loading.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"
#include "engine/render/sprite.h"

namespace engine {

// Gives the spelling that the controller file uses for a kind, so error messages match what the
// author typed. The result is a string literal, which nobody has to free.
const char* parameterKindName(AnimatorParameterKind kind) {
    switch (kind) {
        case AnimatorParameterKind::Bool:
            return "bool";
        case AnimatorParameterKind::Int:
            return "int";
        case AnimatorParameterKind::Float:
            return "float";
        case AnimatorParameterKind::Trigger:
            return "trigger";
    }
    // Reached only if the value is none of the enumerators, for example after a bad cast.
    return "?";
}

// Picks the set whose key lies nearest to the value and reports through exact whether the key
// equals it. With keys 0 and 2, a value of 0.4 gives set 0 and a value of 2 gives set 2 with exact
// true. There must be at least one set, which the Reader ensures for the clips it builds.
const SpriteSet& AnimationClip::setFor(float value, bool& exact) const {
    const SpriteSet* best = &sets.front();
    // Starting at infinity lets the first finite distance win, whatever its size.
    float bestDistance = INFINITY;
    for (const SpriteSet& s : sets) {
        float d = std::fabs(static_cast<float>(s.key) - value);
        // With keys 0 and 2 and a value of 1, both distances are 1. The second one passes because
        // of the <=, so set 2 is chosen; a plain < would keep set 0.
        if (d <= bestDistance) {  // sets are sorted by key: ties go to the larger one
            best = &s;
            bestDistance = d;
        }
    }
    exact = bestDistance == 0;
    return *best;
}

// Scans in file order and returns the position of an exact, case-sensitive match, or -1. The
// Reader also calls this while the list is still growing, to detect a name declared twice.
int AnimatorController::parameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Works like parameterIndex, over the states. While the Reader is still adding states it finds
// just those declared so far, which is why references to states are resolved after the whole list
// is read.
int AnimatorController::stateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

// Reads one document into a controller; the first problem found is the error.
class Reader {
  public:
    // Both references are kept, not copied, so the controller and the error string must outlive
    // the reader. The controller's file must be set beforehand, since every message starts with
    // it.
    Reader(AnimatorController& out, std::string& error) : c_(out), error_(error) {}

    // Returns true only when the whole document was accepted. After false the controller may be
    // partly filled and should be dropped, as fromJson does.
    bool read(const Json& doc) {
        if (!doc.is_object())
            return fail("", "expected an object at the top, got " + describeJson(doc));
        if (!keysKnown(doc, "",
                       {"format", "parameters", "spriteSetParameter", "alphaParameter", "clips",
                        "states", "defaultState", "transitions"}))
            return false;
        // A document without a format is accepted. One that states it must match the number
        // exactly, so the same digits written as text are refused.
        if (doc.contains("format") && doc["format"] != AnimatorController::kFormat)
            return fail("format", "version " + describeJson(doc["format"]) +
                                      " is not supported (expected " +
                                      std::to_string(AnimatorController::kFormat) + ")");
        // The order matters, and && stops at the first failure. Role parameters look up
        // parameters, clips need to know whether there is a sprite set parameter, states look up
        // clips, and transitions look up both states and parameters.
        return parameters(doc) && roleParameters(doc) && clips(doc) && states(doc) &&
               transitions(doc);
    }

  private:
    // Always returns false, so a check can record its message and leave in one statement. The
    // message reads "file: place: what", or "file: what" when the place is empty, as for problems
    // with the document as a whole.
    bool fail(const std::string& place, const std::string& what) {
        error_ = c_.file + ": " + (place.empty() ? "" : place + ": ") + what;
        return false;
    }

    // Unknown keys are almost always typos ("frameRte"); catching them saves a search.
    bool keysKnown(const Json& obj, const std::string& place,
                   std::initializer_list<const char*> known) {
        // The message lists the accepted keys in the order the caller gave them, for example
        // "unknown key "frameRte" (expected one of: frameRate, frames, events)".
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = std::any_of(known.begin(), known.end(),
                                  [&](const char* k) { return it.key() == k; });
            if (!ok) {
                std::string list;
                for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
                return fail(place, "unknown key " + inQuotes(it.key()) +
                                       " (expected one of: " + list + ")");
            }
        }
        return true;
    }

    // Leaves out untouched on failure. Callers pass a place made from the list index, because the
    // name that would describe the entry better is not known yet.
    bool nameOf(const Json& obj, const std::string& place, std::string& out) {
        if (!obj.contains("name")) return fail(place, "missing \"name\"");
        if (!obj["name"].is_string() || obj["name"].get<std::string>().empty())
            return fail(place,
                        "\"name\" must be a non-empty string, got " + describeJson(obj["name"]));
        out = obj["name"].get<std::string>();
        return true;
    }

    // Appends the parameters in file order. Conditions and role parameters store positions in this
    // list, so it must not be sorted or trimmed afterwards.
    bool parameters(const Json& doc) {
        if (!doc.contains("parameters")) return true;  // a controller may need none
        const Json& list = doc["parameters"];
        if (!list.is_array())
            return fail("parameters", "expected a list, got " + describeJson(list));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& p = list[i];
            std::string place = "parameters[" + std::to_string(i) + "]";
            if (!p.is_object()) return fail(place, "expected an object, got " + describeJson(p));
            AnimatorParameter param;
            if (!nameOf(p, place, param.name)) return false;
            // From here on messages carry the name as well as the index, such as parameters[2]
            // "speed".
            place += " " + inQuotes(param.name);
            if (!keysKnown(p, place, {"name", "kind", "default"})) return false;
            // Earlier entries are already in the controller, so this catches a repeat at its
            // second appearance. Without it the second parameter could never be reached by name,
            // since the lookup stops at the first match.
            if (c_.parameterIndex(param.name) >= 0)
                return fail(place, "a parameter of that name is already declared");
            if (!p.contains("kind"))
                return fail(place, "missing \"kind\" (bool, int, float or trigger)");
            const Json& k = p["kind"];
            // A kind that is not text becomes an empty string, matches none of the four words and
            // ends in the final error, which describes the original JSON value.
            std::string kind = k.is_string() ? k.get<std::string>() : std::string();
            if (kind == "bool")
                param.kind = AnimatorParameterKind::Bool;
            else if (kind == "int")
                param.kind = AnimatorParameterKind::Int;
            else if (kind == "float")
                param.kind = AnimatorParameterKind::Float;
            else if (kind == "trigger")
                param.kind = AnimatorParameterKind::Trigger;
            else
                return fail(place,
                            "kind " + describeJson(k) + " is not one of bool, int, float, trigger");
            // The kind must be settled before this call, because it decides which JSON type a
            // default may have. Without a default the parameter keeps its initial values.
            if (p.contains("default") && !defaultValue(p["default"], place, param)) return false;
            c_.parameters.push_back(std::move(param));
        }
        return true;
    }

    // Fills just the default field that belongs to the parameter's kind and leaves the others
    // alone. The caller has already set the kind.
    bool defaultValue(const Json& v, const std::string& place, AnimatorParameter& param) {
        switch (param.kind) {
            case AnimatorParameterKind::Bool:
                if (!v.is_boolean())
                    return fail(place, "default must be true or false, got " + describeJson(v));
                param.defaultBool = v.get<bool>();
                return true;
            case AnimatorParameterKind::Int:
                // Tests how the number is written, not only its value: 2 is accepted for an int,
                // while 2.0 is a floating-point JSON number and is refused. A float parameter
                // takes either.
                if (!v.is_number_integer())
                    return fail(place, "default must be a whole number, got " + describeJson(v));
                param.defaultInt = v.get<int>();
                return true;
            case AnimatorParameterKind::Float:
                if (!v.is_number())
                    return fail(place, "default must be a number, got " + describeJson(v));
                param.defaultFloat = v.get<float>();
                return true;
            case AnimatorParameterKind::Trigger:
                return fail(place, "a trigger has no default (it starts unset)");
        }
        return false;
    }

    // The parameters the animator gives a special job: the sprite-set chooser and the alpha.
    bool roleParameters(const Json& doc) {
        if (doc.contains("spriteSetParameter")) {
            int i = -1;
            if (!namedParameter(doc["spriteSetParameter"], "spriteSetParameter", i)) return false;
            auto kind = c_.parameters[i].kind;
            // The value is compared with the whole-number keys of the sprite sets by distance, so
            // it has to be a number. A bool or a trigger has no such distance.
            if (kind != AnimatorParameterKind::Int && kind != AnimatorParameterKind::Float)
                return fail("spriteSetParameter", "parameter " + inQuotes(c_.parameters[i].name) +
                                                      " is a " + parameterKindName(kind) +
                                                      "; it must be an int or a float");
            c_.spriteSetParameter = i;
        }
        if (doc.contains("alphaParameter")) {
            int i = -1;
            if (!namedParameter(doc["alphaParameter"], "alphaParameter", i)) return false;
            if (c_.parameters[i].kind != AnimatorParameterKind::Float)
                return fail("alphaParameter",
                            "parameter " + inQuotes(c_.parameters[i].name) + " is a " +
                                parameterKindName(c_.parameters[i].kind) + "; it must be a float");
            c_.alphaParameter = i;
        }
        return true;
    }

    // Turns a name in the document into a parameter index. When it returns true, out is a valid
    // position in the parameter list, so callers index with it directly.
    bool namedParameter(const Json& v, const std::string& place, int& out) {
        if (!v.is_string()) return fail(place, "expected a parameter name, got " + describeJson(v));
        out = c_.parameterIndex(v.get<std::string>());
        if (out < 0) return fail(place, "no parameter named " + inQuotes(v.get<std::string>()));
        return true;
    }

    // At least one clip is required. Clip names are the keys of a JSON object, so there is no
    // duplicate check here as there is for parameters and states.
    bool clips(const Json& doc) {
        if (!doc.contains("clips"))
            return fail("clips", "missing (an object of clip name to clip)");
        const Json& all = doc["clips"];
        if (!all.is_object() || all.empty())
            return fail("clips",
                        "expected an object of clip name to clip, got " + describeJson(all));
        for (auto it = all.begin(); it != all.end(); ++it) {
            AnimationClip clip;
            clip.name = it.key();
            // The local variable clip hides the method of the same name, hence the this->. The
            // clip is added to the controller only once it has been read in full.
            if (!this->clip(it.value(), "clip " + inQuotes(clip.name), clip)) return false;
            c_.clips.push_back(std::move(clip));
        }
        return true;
    }

    // Appends the paths to out in playing order. It checks only that each is non-empty text;
    // whether the sprite exists is found out when the asset loader fetches it.
    bool frameList(const Json& v, const std::string& place, std::vector<std::string>& out) {
        if (!v.is_array() || v.empty())
            return fail(place, "expected a non-empty list of sprite paths, got " + describeJson(v));
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_string() || v[i].get<std::string>().empty())
                return fail(place + " frame " + std::to_string(i),
                            "expected a sprite path, got " + describeJson(v[i]));
            out.push_back(v[i].get<std::string>());
        }
        return true;
    }

    // Reads one clip whose name the caller has already set. Frames come either as a list, which
    // makes a single sprite set, or as an object with one list per set. In both cases the clip
    // ends up with at least one set and at least one frame in each.
    bool clip(const Json& j, const std::string& place, AnimationClip& clip) {
        if (!j.is_object()) return fail(place, "expected an object, got " + describeJson(j));
        if (!keysKnown(j, place, {"frameRate", "frames", "events"})) return false;
        if (j.contains("frameRate")) {
            const Json& r = j["frameRate"];
            // Written as !(rate > 0) so that a NaN, for which every comparison is false, is
            // refused along with zero and negative rates. The isfinite test then refuses infinity.
            if (!r.is_number() || !(r.get<double>() > 0) || !std::isfinite(r.get<double>()))
                return fail(place, "frameRate must be a number above 0, got " + describeJson(r));
            clip.frameRate = r.get<float>();
        }
        if (!j.contains("frames")) return fail(place, "missing \"frames\"");
        const Json& frames = j["frames"];
        // Sets given by key make sense only with a parameter to choose between them, so this form
        // depends on roleParameters having run before.
        if (frames.is_object()) {
            if (c_.spriteSetParameter < 0)
                return fail(place,
                            "frames are given per sprite set, but the controller names no "
                            "\"spriteSetParameter\" to choose between them");
            if (frames.empty()) return fail(place, "\"frames\" holds no sprite set");
            for (auto it = frames.begin(); it != frames.end(); ++it) {
                SpriteSet set;
                std::string setPlace = place + " sprite set " + inQuotes(it.key());
                char* end = nullptr;
                // The end pointer shows where the number stopped: "12" ends at the terminator and
                // is accepted, "12a" stops at the a and is refused. An empty key has to be tested
                // separately, because there too the pointer rests on a terminator.
                long key = std::strtol(it.key().c_str(), &end, 10);
                if (it.key().empty() || *end != '\0')
                    return fail(setPlace, "a sprite set is named by a whole number (the value of " +
                                              inQuotes(c_.parameters[c_.spriteSetParameter].name) +
                                              " that selects it)");
                set.key = static_cast<int>(key);
                if (!frameList(it.value(), setPlace, set.framePaths)) return false;
                clip.sets.push_back(std::move(set));
            }
            // The keys arrive as text, where "10" sorts before "2", so they are put in numeric
            // order here. setFor depends on this order to settle ties in favour of the larger key.
            std::sort(clip.sets.begin(), clip.sets.end(),
                      [](const SpriteSet& a, const SpriteSet& b) { return a.key < b.key; });
            // Switching sets mid-clip keeps the frame index, so every set needs every frame.
            for (const SpriteSet& s : clip.sets)
                if (s.framePaths.size() != clip.sets.front().framePaths.size())
                    return fail(place, "sprite set \"" + std::to_string(s.key) + "\" has " +
                                           std::to_string(s.framePaths.size()) +
                                           " frames but set \"" +
                                           std::to_string(clip.sets.front().key) + "\" has " +
                                           std::to_string(clip.sets.front().framePaths.size()) +
                                           "; every set needs the same number");
            clip.perSpriteSet = true;
        } else {
            // A plain list becomes one set that keeps its default key, so later code can treat
            // both forms as a list of sets.
            SpriteSet set;
            if (!frameList(frames, place + " frames", set.framePaths)) return false;
            clip.sets.push_back(std::move(set));
        }
        // Makes one empty slot per path, so the asset loader can assign sprites by frame index. A
        // controller built from text or JSON alone keeps these slots empty.
        for (auto& s : clip.sets) s.sprites.resize(s.framePaths.size());
        // Events are read last because their times are checked against the clip's length, so the
        // frame rate and the frames must already be in place.
        return events(j, place, clip);
    }

    // Fills the clip's events in time order. Only the form of an event is checked here: an
    // operation name must be non-empty text, but whether any object offers that operation is not
    // known at this point.
    bool events(const Json& j, const std::string& place, AnimationClip& clip) {
        if (!j.contains("events")) return true;
        const Json& list = j["events"];
        if (!list.is_array())
            return fail(place + " events", "expected a list, got " + describeJson(list));
        const double length = clip.length();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& e = list[i];
            std::string at = place + " events[" + std::to_string(i) + "]";
            if (!e.is_object()) return fail(at, "expected an object, got " + describeJson(e));
            if (!keysKnown(e, at, {"time", "operation", "argument"})) return false;
            AnimationEvent ev;
            if (!e.contains("operation") || !e["operation"].is_string() ||
                e["operation"].get<std::string>().empty())
                return fail(at, "\"operation\" must name the operation to call");
            ev.operation = e["operation"].get<std::string>();
            if (!e.contains("time")) return fail(at, "missing \"time\" (seconds, or \"end\")");
            const Json& t = e["time"];
            // Stores the same number as the length the clip reports, so an event at the end need
            // not be worked out by hand and follows changes to the frames or the frame rate.
            if (t == "end") {
                ev.time = length;
            } else if (t.is_number() && t.get<double>() >= 0 && t.get<double>() <= length + 1e-6) {
                // The check allows a millionth of a second beyond the end for rounded times, and
                // the clamp brings these back inside. For a clip of 0.5 seconds, 0.5000005 is
                // stored as 0.5, while 0.51 is refused.
                ev.time = std::min(t.get<double>(), length);
            } else {
                return fail(at, "time " + describeJson(t) + " is not within the clip (0 to " +
                                    Json(length).dump() + " seconds, or \"end\")");
            }
            if (e.contains("argument")) {
                const Json& a = e["argument"];
                // The integer test must come before the general number test, which is true for
                // integers too. So 3 is passed as an int, 3.0 as a float. An event without an
                // argument keeps the default one.
                if (a.is_boolean())
                    ev.argument = OpArg::ofBool(a.get<bool>());
                else if (a.is_number_integer())
                    ev.argument = OpArg::ofInt(a.get<int>());
                else if (a.is_number())
                    ev.argument = OpArg::ofFloat(a.get<float>());
                else if (a.is_string())
                    ev.argument = OpArg::ofString(a.get<std::string>());
                else
                    return fail(at, "argument must be a number, true/false or text, got " +
                                        describeJson(a));
            }
            clip.events.push_back(std::move(ev));
        }
        // The sort is stable so that events at the same time keep the order they have in the file.
        std::stable_sort(
            clip.events.begin(), clip.events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        return true;
    }

    // Returns the position of a clip by name, or -1. It is complete only after clips has finished,
    // which holds for states, its caller.
    int clipIndex(const std::string& name) const {
        for (std::size_t i = 0; i < c_.clips.size(); ++i)
            if (c_.clips[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // Appends the states in file order; transitions and the default state refer to them by
    // position. Every accepted state has a valid clip index, so code that plays it can use the
    // index without a check.
    bool states(const Json& doc) {
        if (!doc.contains("states")) return fail("states", "missing (a list of states)");
        const Json& list = doc["states"];
        if (!list.is_array() || list.empty())
            return fail("states", "expected a non-empty list of states, got " + describeJson(list));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& s = list[i];
            std::string place = "states[" + std::to_string(i) + "]";
            if (!s.is_object()) return fail(place, "expected an object, got " + describeJson(s));
            AnimatorState state;
            if (!nameOf(s, place, state.name)) return false;
            place = "state " + inQuotes(state.name);
            if (!keysKnown(s, place, {"name", "clip", "speed", "loop"})) return false;
            // stateRef reads "any" in a transition's "from" as a wildcard, so a state of that name
            // could never be the source of its own transitions.
            if (state.name == "any")
                return fail(place, "\"any\" is kept for transitions from any state");
            if (c_.stateIndex(state.name) >= 0)
                return fail(place, "a state of that name is already declared");
            if (!s.contains("clip") || !s["clip"].is_string())
                return fail(place, "\"clip\" must name one of the clips");
            state.clip = clipIndex(s["clip"].get<std::string>());
            if (state.clip < 0)
                return fail(place, "no clip named " + inQuotes(s["clip"].get<std::string>()));
            if (s.contains("speed")) {
                const Json& v = s["speed"];
                // Zero is allowed and holds the playhead still while the state is current.
                // Negative speeds are refused, as are values that are not finite.
                if (!v.is_number() || v.get<double>() < 0 || !std::isfinite(v.get<double>()))
                    return fail(place,
                                "speed must be a number of 0 or more, got " + describeJson(v));
                state.speed = v.get<float>();
            }
            if (s.contains("loop")) {
                if (!s["loop"].is_boolean())
                    return fail(place,
                                "loop must be true or false, got " + describeJson(s["loop"]));
                state.loop = s["loop"].get<bool>();
            }
            c_.states.push_back(std::move(state));
        }
        // Looked up after the loop, so the default may be any state in the list, wherever it
        // stands. Without the key the controller keeps its initial defaultState.
        if (doc.contains("defaultState")) {
            const Json& d = doc["defaultState"];
            if (!d.is_string())
                return fail("defaultState", "expected a state name, got " + describeJson(d));
            c_.defaultState = c_.stateIndex(d.get<std::string>());
            if (c_.defaultState < 0)
                return fail("defaultState", "no state named " + inQuotes(d.get<std::string>()));
        }
        return true;
    }

    // Resolves the state named under a key to its index. Only "from" allows "any"; in "to" it is
    // looked up like any other name and is not found, since states refuses to declare it.
    bool stateRef(const Json& t, const char* key, const std::string& place, bool allowAny,
                  int& out) {
        if (!t.contains(key) || !t[key].is_string())
            return fail(place, std::string("\"") + key + "\" must name a state" +
                                   (allowAny ? " (or \"any\")" : ""));
        std::string name = t[key].get<std::string>();
        if (allowAny && name == "any") {
            out = AnimatorTransition::kAnyState;
            return true;
        }
        out = c_.stateIndex(name);
        if (out < 0)
            return fail(place, std::string("\"") + key + "\": no state named " + inQuotes(name));
        return true;
    }

    // Appends the transitions and files each one under its source. The field is optional, because
    // a controller may change state only through direct calls to play.
    bool transitions(const Json& doc) {
        if (!doc.contains("transitions")) return true;
        const Json& list = doc["transitions"];
        if (!list.is_array())
            return fail("transitions", "expected a list, got " + describeJson(list));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& t = list[i];
            std::string place = "transitions[" + std::to_string(i) + "]";
            if (!t.is_object()) return fail(place, "expected an object, got " + describeJson(t));
            if (!keysKnown(t, place, {"from", "to", "conditions", "hasExitTime", "exitTime"}))
                return false;
            AnimatorTransition tr;
            if (!stateRef(t, "from", place, true, tr.from) ||
                !stateRef(t, "to", place, false, tr.to))
                return false;
            // Both values can be read as text here because stateRef has already checked them.
            // Later messages then look like transitions[0] (idle -> walk).
            place +=
                " (" + t["from"].get<std::string>() + " -> " + t["to"].get<std::string>() + ")";
            if (t.contains("hasExitTime")) {
                if (!t["hasExitTime"].is_boolean())
                    return fail(place, "hasExitTime must be true or false, got " +
                                           describeJson(t["hasExitTime"]));
                tr.hasExitTime = t["hasExitTime"].get<bool>();
            }
            if (t.contains("exitTime")) {
                const Json& e = t["exitTime"];
                if (!e.is_number() || e.get<double>() < 0 || !std::isfinite(e.get<double>()))
                    return fail(place,
                                "exitTime must be a number of 0 or more (normalised: 1 is "
                                "one whole pass), got " +
                                    describeJson(e));
                tr.exitTime = e.get<float>();
                // An exit time on its own switches the waiting on, so {"exitTime": 0.5} is enough.
                // An explicit "hasExitTime": false wins, and such a transition then needs
                // conditions to be accepted.
                if (!t.contains("hasExitTime")) tr.hasExitTime = true;
            }
            if (t.contains("conditions") && !conditions(t["conditions"], place, tr)) return false;
            // Without either, the transition would be taken at once, every time.
            if (tr.conditions.empty() && !tr.hasExitTime)
                return fail(place, "a transition needs conditions or an exit time");
            // Taken before the push_back below, so it is the position the transition is about to
            // get. Since indices are handed out in file order, each source's list is in file order
            // too, and that order decides which transition is tried first.
            int index = static_cast<int>(c_.transitions.size());
            if (tr.from == AnimatorTransition::kAnyState)
                c_.anyStateTransitions.push_back(index);
            else
                c_.states[tr.from].transitions.push_back(index);
            c_.transitions.push_back(std::move(tr));
        }
        return true;
    }

    // Appends one test per entry. The parameter's kind decides which keys an entry may hold, so a
    // test that does not fit its parameter is refused at load time. An empty list is accepted
    // here, and the caller then insists on an exit time.
    bool conditions(const Json& list, const std::string& place, AnimatorTransition& tr) {
        if (!list.is_array())
            return fail(place, "conditions: expected a list, got " + describeJson(list));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            std::string at = place + " condition " + std::to_string(i);
            if (!c.is_object()) return fail(at, "expected an object, got " + describeJson(c));
            if (!keysKnown(c, at, {"parameter", "is", "greater", "less", "equals", "notEqual"}))
                return false;
            TransitionCondition cond;
            if (!c.contains("parameter") || !c["parameter"].is_string())
                return fail(at, "\"parameter\" must name a parameter");
            std::string name = c["parameter"].get<std::string>();
            cond.parameter = c_.parameterIndex(name);
            if (cond.parameter < 0) return fail(at, "no parameter named " + inQuotes(name));
            // The reference stays valid because the parameter list no longer grows once the
            // transitions are being read.
            const AnimatorParameter& p = c_.parameters[cond.parameter];
            at += " " + inQuotes(name);
            // Counts how many test keys are present, each contains adding 0 or 1. {"parameter":
            // "x", "greater": 1, "less": 5} gives 2 and is refused; a range is written as two
            // conditions instead.
            int tests = 0;
            for (const char* k : {"is", "greater", "less", "equals", "notEqual"})
                tests += c.contains(k);
            switch (p.kind) {
                case AnimatorParameterKind::Trigger:
                    if (tests) return fail(at, "a trigger condition holds only \"parameter\"");
                    cond.test = ConditionTest::Triggered;
                    break;
                case AnimatorParameterKind::Bool:
                    // One test key in total and "is" present together mean that "is" is the only
                    // one.
                    if (tests != 1 || !c.contains("is") || !c["is"].is_boolean())
                        return fail(at, "a bool condition holds \"is\": true or false");
                    cond.test =
                        c["is"].get<bool>() ? ConditionTest::IsTrue : ConditionTest::IsFalse;
                    break;
                case AnimatorParameterKind::Int:
                case AnimatorParameterKind::Float:
                    if (!numberTest(c, tests, p, at, cond)) return false;
                    break;
            }
            tr.conditions.push_back(cond);
        }
        return true;
    }

    // Reads the comparison and threshold for an int or float parameter. The tests argument is the
    // caller's count of test keys and must cover all five of them, or the choice of key below
    // would not hold.
    bool numberTest(const Json& c, int tests, const AnimatorParameter& p, const std::string& at,
                    TransitionCondition& cond) {
        const char* kind = parameterKindName(p.kind);
        if (tests != 1 || c.contains("is"))
            return fail(at, std::string("an ") + kind +
                                " condition holds exactly one of \"greater\", \"less\", "
                                "\"equals\", \"notEqual\"");
        // The guard above leaves exactly one of the four keys. If none of the next three lines
        // finds its own, it must be "greater", so the key looked up afterwards is always present.
        const char* key = "greater";
        cond.test = ConditionTest::Greater;
        if (c.contains("less")) key = "less", cond.test = ConditionTest::Less;
        if (c.contains("equals")) key = "equals", cond.test = ConditionTest::Equals;
        if (c.contains("notEqual")) key = "notEqual", cond.test = ConditionTest::NotEqual;
        const Json& v = c[key];
        // An int parameter needs a threshold written as a whole number, so 2 passes and 2.0 does
        // not. The threshold is stored as a float for both kinds.
        bool ok = p.kind == AnimatorParameterKind::Int ? v.is_number_integer() : v.is_number();
        if (!ok)
            return fail(at,
                        std::string("\"") + key + "\" must be " +
                            (p.kind == AnimatorParameterKind::Int ? "a whole number" : "a number") +
                            ", got " + describeJson(v));
        cond.threshold = v.get<float>();
        return true;
    }

    // Both are borrowed from the caller of the constructor.
    AnimatorController& c_;
    std::string& error_;
};

}  // namespace

// Builds the controller privately and hands it out only when the whole document was accepted, so
// callers never see a half-filled one. On success the error string is left alone. Sprite slots are
// sized but still empty.
std::shared_ptr<AnimatorController> AnimatorController::fromJson(const Json& doc,
                                                                 const std::string& file,
                                                                 std::string& error) {
    auto c = std::make_shared<AnimatorController>();
    c->file = file;
    Reader reader(*c, error);
    if (!reader.read(doc)) return nullptr;
    return c;
}

// Uses the same file name for parsing and for reading, so both kinds of error point to the same
// source. It loads no sprites, so a controller can be checked without any image being present.
std::shared_ptr<AnimatorController> AnimatorController::fromText(const std::string& text,
                                                                 const std::string& file,
                                                                 std::string& error) {
    Json doc;
    if (!SceneLoader::parseJson(text, file, doc, error)) return nullptr;
    return fromJson(doc, file, error);
}

// The path argument is unused; the document is read by its content name, which also becomes the
// controller's file and so starts each message. The controller is returned only if all its sprites
// could be loaded.
std::shared_ptr<AnimatorController> AssetLoader<AnimatorController>::load(
    Runtime& rt, const std::filesystem::path&, const std::string& name, std::string& error) {
    Json doc;
    if (!SceneLoader::readJsonFile(rt, name, doc, error)) return nullptr;
    auto c = AnimatorController::fromJson(doc, name, error);
    if (!c) return nullptr;
    // Every frame is loaded now, so a missing sprite is a load error and not a hitch (or a
    // blank frame) the first time the clip plays.
    for (AnimationClip& clip : c->clips) {
        for (SpriteSet& set : clip.sets) {
            for (std::size_t i = 0; i < set.framePaths.size(); ++i) {
                // The sprite's own error goes into a separate string, so the final message can put
                // the clip, the set and the frame in front of it.
                std::string why;
                set.sprites[i] = rt.assets().get<Sprite>(set.framePaths[i], why);
                if (!set.sprites[i]) {
                    // For a clip with sets this gives, for example, clip "walk" sprite set "2"
                    // frame 0, followed by the reason. The set is left out for a clip with a
                    // single list, whose key the author never wrote.
                    error = name + ": clip \"" + clip.name + "\"" +
                            (clip.perSpriteSet ? " sprite set \"" + std::to_string(set.key) + "\""
                                               : "") +
                            " frame " + std::to_string(i) + ": " + why;
                    return nullptr;
                }
            }
        }
    }
    return c;
}

}  // namespace engine
