// A headless runtime with the interface service and one overlay canvas, plus builders for
// UI rectangles and a component that records the operations called on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/test_runtime.h"

namespace ui_test {

using namespace engine;

/// Adds a registered component by its type name (so bindings can find it by name).
template <class T>
T* addRegistered(GameObject& o, const char* typeName) {
    auto c = Registry::instance().create(typeName);
    T* raw = dynamic_cast<T*>(c.get());
    o.addComponent(std::move(c));
    return raw;
}

/// Records every operation called on it as "Name" or "Name:argument".
class Recorder : public Component {
  public:
    std::vector<std::string> calls;
    void hit() { calls.push_back("Hit"); }
    void take(int v) { calls.push_back("Take:" + std::to_string(v)); }
    void volume(float v) { calls.push_back("Volume:" + std::to_string(v)); }
    void flag(bool v) { calls.push_back(std::string("Flag:") + (v ? "true" : "false")); }
    void named(std::string v) { calls.push_back("Named:" + v); }
};
inline Registration<Recorder> recorderRegistration("UiTestRecorder", "records calls", [](auto& t) {
    t.op("Hit", &Recorder::hit);
    t.op("Take", &Recorder::take);
    t.op("Volume", &Recorder::volume);
    t.op("Flag", &Recorder::flag);
    t.op("Named", &Recorder::named);
});

struct World {
    testing_support::TestRuntime t;
    UISystem* ui;
    Canvas* canvas;

    explicit World(Vec2 screen = {1920, 1080}, std::filesystem::path content = {})
        : t(std::move(content)) {
        ui = &t.rt.addService(std::make_unique<UISystem>(t.rt));
        ui->setScreenSize(screen);
        canvas = addRegistered<Canvas>(*t.rt.createObject("Canvas"), "Canvas");
    }
    GameObject& canvasObject() { return canvas->gameObject(); }

    /// A UI rectangle under parent (the canvas by default).
    RectTransform* rect(const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos,
                        Vec2 sizeDelta, Vec2 pivot = {0.5f, 0.5f}, GameObject* parent = nullptr) {
        GameObject* o = t.rt.createObject(name, parent ? parent : &canvasObject());
        auto* r = addRegistered<RectTransform>(*o, "RectTransform");
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->anchoredPosition = pos;
        r->sizeDelta = sizeDelta;
        r->pivot = pivot;
        return r;
    }
    /// A centred rectangle with an image (a raycast target).
    Image* image(const std::string& name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
        RectTransform* r = rect(name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size, {0.5f, 0.5f}, parent);
        return addRegistered<Image>(r->gameObject(), "Image");
    }
};

}  // namespace ui_test
