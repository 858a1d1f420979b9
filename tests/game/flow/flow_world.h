// A small game for the scene-flow tests: scene files written into a fresh content folder, a
// headless runtime over it, and a recorder of trace events.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/trace.h"
#include "support/test_runtime.h"

namespace flow_test {

/// A runtime whose content folder holds the scenes the test writes.
struct FlowWorld {
    testing_support::TestRuntime t;
    engine::Runtime& rt = t.rt;

    /// Writes scenes/NAME.json holding these objects (a JSON list, as text).
    void scene(const std::string& name, const std::string& objects = "[]") {
        t.saves.write("scenes/" + name + ".json",
                      R"({"format": 1, "name": ")" + name + R"(", "objects": )" + objects + "}");
    }
    /// Sets the build list; scenes named here without a file get an empty one.
    void buildList(const std::vector<std::string>& names) {
        for (const auto& n : names)
            if (!std::filesystem::exists(t.saves.path() / ("scenes/" + n + ".json"))) scene(n);
        rt.scenes().setBuildList(names);
    }
    /// Loads a scene at once; fails the test when it cannot.
    engine::Scene* start(const std::string& name) {
        engine::Scene* s = rt.scenes().loadNow(name);
        EXPECT_NE(s, nullptr) << "cannot load " << name;
        return s;
    }
    /// Runs n frames of 1/60 s.
    void frames(int n) { t.frames(n); }
    /// The name of the active scene ("" for none).
    std::string active() {
        auto* s = rt.scenes().activeScene();
        return s ? s->name() : "";
    }
    /// Makes a registered component by name on an object (so operations by name work).
    template <class T>
    T* add(engine::GameObject& o, const char* type) {
        auto c = engine::Registry::instance().create(type);
        EXPECT_NE(c, nullptr) << type;
        return static_cast<T*>(o.addComponent(std::move(c)));
    }
};

/// Collects trace events while it lives.
struct TraceRecorder {
    struct Event {
        std::string ev;
        std::map<std::string, std::string> fields;
        long long frame;
    };
    explicit TraceRecorder(engine::Runtime& rt) {
        engine::trace::setSink(
            [this, &rt](std::string_view ev, std::span<const engine::trace::Field> fields) {
                Event e{std::string(ev), {}, static_cast<long long>(rt.time().frameCount())};
                for (const auto& f : fields) {
                    using K = engine::trace::Value::Kind;
                    const auto& v = f.value;
                    e.fields[std::string(f.key)] = v.kind == K::Text   ? v.s
                                                   : v.kind == K::Int  ? std::to_string(v.i)
                                                   : v.kind == K::Bool ? (v.b ? "true" : "false")
                                                                       : std::to_string(v.d);
                }
                events.push_back(std::move(e));
            });
    }
    ~TraceRecorder() { engine::trace::setSink(nullptr); }
    /// The events of one kind, in order.
    std::vector<Event> of(const std::string& ev) const {
        std::vector<Event> out;
        for (const auto& e : events)
            if (e.ev == ev) out.push_back(e);
        return out;
    }
    std::vector<Event> events;
};

/// The object holding the surviving screen capturer.
inline const char* kCapturer =
    R"({"name": "Capturer", "components": [{"type": "ScreenCapturer"}]})";

/// A wipe overlay on a canvas `width` canvas units wide (a 500-high reference resolution).
inline std::string wipe(int width, float deltaX = 20) {
    return R"({"name": "Wipe", "components": [
        {"type": "Canvas", "referenceResolution": [)" +
           std::to_string(width) + R"(, 500]},
        {"type": "SceneTransitionShower", "canvas": "/Wipe", "rectMask2D": "/Wipe/Mask",
         "effect": "/Wipe/Edge", "lastSceneImage": "/Wipe/Mask/Picture", "AnimDeltaX": )" +
           std::to_string(deltaX) + R"(}],
      "children": [
        {"name": "Mask", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Mask"}],
         "children": [{"name": "Picture", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image"}]}]},
        {"name": "Edge", "components": [{"type": "RectTransform", "sizeDelta": [40, 500]},
                                        {"type": "Image"}]}]})";
}

}  // namespace flow_test
