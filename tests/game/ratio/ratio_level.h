// The fixture level of the ratio tests (tests/fixtures/ratio): five ratio maps, the selector
// with its marks, a pickup of ratio 8, the sound manager with its stems and a stand-in for the
// player, on a headless runtime with the interface, physics and audio services. Also a
// recorder of trace events.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Audio/SoundManager.h"
#include "GameController.h"
#include "GameData.h"
#include "UIDragClamp.h"
#include "engine/audio/audio_service.h"
#include "engine/core/runtime.h"
#include "engine/core/trace.h"
#include "engine/physics/physics_world.h"
#include "engine/render/tilemap.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/test_runtime.h"

namespace ratio_test {

inline std::filesystem::path fixtureRoot() {
    return std::filesystem::path(RESOLUTE_FIXTURES) / "ratio";
}

/// Keeps every trace event as text: "ratio prev=16 cur=8".
class TraceRecorder {
  public:
    TraceRecorder() {
        engine::trace::setSink(
            [this](std::string_view ev, std::span<const engine::trace::Field> fs) {
                std::string line(ev);
                for (const auto& f : fs) {
                    line += " " + std::string(f.key) + "=";
                    switch (f.value.kind) {
                        case engine::trace::Value::Kind::Int:
                            line += std::to_string(f.value.i);
                            break;
                        case engine::trace::Value::Kind::Number:
                            line += std::to_string(f.value.d);
                            break;
                        case engine::trace::Value::Kind::Bool:
                            line += f.value.b ? "true" : "false";
                            break;
                        case engine::trace::Value::Kind::Text:
                            line += f.value.s;
                            break;
                    }
                }
                lines.push_back(std::move(line));
            });
    }
    ~TraceRecorder() { engine::trace::setSink(nullptr); }
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    /// The events of one kind, in order.
    std::vector<std::string> of(const std::string& ev) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind(ev + " ", 0) == 0 || l == ev) out.push_back(l);
        return out;
    }
    std::vector<std::string> lines;
};

/// The fixture level, loaded and past its first frame.
struct Level {
    explicit Level(const char* scene = "RatioLevel") : t(fixtureRoot()) {
        ui = &t.rt.addService(std::make_unique<engine::UISystem>(t.rt));
        ui->setScreenSize({1920, 1080});
        t.rt.addService(std::make_unique<engine::PhysicsWorld>(t.rt));
        engine::AudioService::install(t.rt);
        std::string error;
        EXPECT_TRUE(t.rt.scenes().loadBuildList("build.json", error)) << error;
        if (scene) load(scene);
    }
    /// Loads a scene at once and runs its first frame.
    void load(const char* scene) {
        EXPECT_NE(t.rt.scenes().loadNow(scene), nullptr) << scene;
        frames(1);
    }
    void frames(int n) { t.frames(n); }

    engine::Runtime& rt() { return t.rt; }
    GameData& data() { return GameData::Instance(); }
    GameController& controller() { return *GameController::Instance(); }
    SoundManager& sound() { return *SoundManager::Instance(); }
    UIDragClamp& selector() { return *t.rt.find("ResolutionSlider")->getComponent<UIDragClamp>(); }
    engine::GameObject& map(int ratio) {
        return *t.rt.find("SceneMaps")->findChild("Tilemaps_" + std::to_string(ratio) + "x");
    }
    /// A tilemap of a ratio map, active or not ("Ground" has a collider, "Decor" none).
    engine::Tilemap& tilemap(int ratio, const char* name = "Ground") {
        return *map(ratio).findChild(name)->getComponent<engine::Tilemap>();
    }
    engine::RectTransform& mark(int ratio) {
        return *t.rt.find("Canvas/Marks")
                    ->findChild(std::to_string(ratio))
                    ->getComponent<engine::RectTransform>();
    }
    float handleX() {
        return selector().gameObject().getComponent<engine::RectTransform>()->position().x;
    }
    /// The ratio maps that are active, by ratio.
    std::vector<int> activeMaps() {
        std::vector<int> out;
        for (int r : {16, 8, 4, 2, 1})
            if (map(r).activeSelf()) out.push_back(r);
        return out;
    }
    int fadeTasks() { return t.rt.tasks().countFor(&controller()); }

    testing_support::TestRuntime t;
    engine::UISystem* ui = nullptr;
};

/// The outgoing and incoming alphas after each of the 25 steps, computed in single precision.
inline std::vector<std::pair<float, float>> fadeSteps() {
    std::vector<std::pair<float, float>> out;
    float from = 1.0f, to = 0.0f;
    while (from > 0.0f) {
        from -= 0.04f;
        to += 0.04f;
        out.push_back({from, to});
    }
    return out;
}

}  // namespace ratio_test
