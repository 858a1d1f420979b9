// A small level for the element tests, built on the shipped content: the real physics
// settings, the shipped player prefab (with its key floaters) standing on a long floor, a sound
// manager whose scene effects are traced, and the element prefabs of content/prefabs placed
// with overrides the way a level places them. The level starts when start() sends the first
// ratio notification, as the level's controller would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Audio/SoundManager.h"
#include "GameData.h"
#include "Player/Player.h"
#include "engine/animation/animation_system.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source_component.h"
#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/core/trace.h"
#include "engine/input/input_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/sprite_renderer.h"
#include "support/test_runtime.h"

namespace items_test {

using engine::GameObject;
using engine::Json;
using engine::Vec3;

/// Every trace event as text: "sound key=12 kind=scene".
class TraceLines {
  public:
    TraceLines() {
        engine::trace::setSink(
            [this](std::string_view ev, std::span<const engine::trace::Field> fields) {
                std::string line(ev);
                for (const auto& f : fields) {
                    line += " " + std::string(f.key) + "=";
                    using K = engine::trace::Value::Kind;
                    switch (f.value.kind) {
                        case K::Int:
                            line += std::to_string(f.value.i);
                            break;
                        case K::Number:
                            line += std::to_string(f.value.d);
                            break;
                        case K::Bool:
                            line += f.value.b ? "true" : "false";
                            break;
                        case K::Text:
                            line += f.value.s;
                            break;
                    }
                }
                lines.push_back(std::move(line));
            });
    }
    ~TraceLines() { engine::trace::setSink(nullptr); }
    TraceLines(const TraceLines&) = delete;
    TraceLines& operator=(const TraceLines&) = delete;

    /// The events of one kind, in order.
    std::vector<std::string> of(const std::string& ev) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l == ev || l.rfind(ev + " ", 0) == 0) out.push_back(l);
        return out;
    }
    /// How many scene effects of a sound key were played.
    int sounds(const std::string& key) const {
        int n = 0;
        for (const auto& l : lines) n += l == "sound key=" + key + " kind=scene";
        return n;
    }
    std::vector<std::string> lines;
};

struct Rig {
    static constexpr float kHalfHeight = 0.45f;  // the player's collider is 0.9 high

    /// A level with the player, or (withPlayer false) one without any.
    explicit Rig(bool withPlayer = true) {
        std::string error;
        engine::PhysicsSettings settings;
        EXPECT_TRUE(engine::loadPhysicsSettings(t.rt, "settings/physics.json", settings, error))
            << error;
        physics = &t.rt.addService(std::make_unique<engine::PhysicsWorld>(t.rt, settings));
        engine::AnimationSystem::install(t.rt);
        engine::AudioService::install(t.rt);
        input = &t.rt.addService(std::make_unique<engine::InputSystem>(t.rt));
        EXPECT_TRUE(input->loadBindings("input/bindings.json", error)) << error;

        GameObject* floor = t.rt.createObject("Floor");
        floor->setLayer(physics->layerNamed("Ground"));
        floor->transform.setLocalPosition({0, -0.5f, 0});
        floor->addComponent<engine::BoxCollider2D>()->setSize({400, 1});
        makeSound();
        if (!withPlayer) return;
        playerRoot = place("player.json", {0, 0});
        player = playerRoot ? playerRoot->findChild("Player") : nullptr;
        entity = player ? player->getComponent<Player>() : nullptr;
    }

    /// Starts the level at a ratio with every ratio enabled, as the level's controller does.
    void start(int ratio = 16) {
        GameData::Instance().InitResolutonRatio({16, 8, 4, 2, 1}, ratio);
        frames(1);
    }
    /// Switches to a ratio, as the selector does.
    void ratio(int r) { GameData::Instance().SetResolutionRatio(r); }

    /// Places a prefab of content/prefabs at a position with overrides of its components'
    /// fields ({"Type": {"field": value}}) and of its name; edit may change the definition
    /// further (to break it, for the tests of level errors).
    GameObject* place(const std::string& prefab, engine::Vec2 at, const Json& overrides = {},
                      const std::string& name = {}, const std::function<void(Json&)>& edit = {}) {
        std::shared_ptr<const Json> def;
        std::string error;
        const std::string path = "prefabs/" + prefab;
        EXPECT_TRUE(engine::SceneLoader::loadPrefabDefinition(t.rt, path, def, error)) << error;
        if (!def) return nullptr;
        Json object = *def;
        if (!name.empty()) object["name"] = name;
        if (edit) edit(object);
        object["transform"]["position"] = Json::array({at.x, at.y, 0});
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            bool found = false;
            for (Json& c : object["components"])
                if (c["type"] == it.key()) {
                    for (auto f = it->begin(); f != it->end(); ++f) c[f.key()] = f.value();
                    found = true;
                }
            EXPECT_TRUE(found) << prefab << " has no component " << it.key();
        }
        GameObject* o =
            t.rt.instantiate(engine::Prefab{std::make_shared<const Json>(std::move(object)), path});
        EXPECT_NE(o, nullptr) << prefab << ": "
                              << (log.lines().empty() ? "" : log.lines().back().text);
        return o;
    }

    /// Places several objects in one load, so that they can name each other by "@id": each
    /// entry is an object or prefab instance as in a scene file. Returns the group holding them.
    GameObject* placeAll(const Json& children) {
        Json group = {{"name", "Group"}, {"children", children}};
        GameObject* o = t.rt.instantiate(
            engine::Prefab{std::make_shared<const Json>(std::move(group)), "test group"});
        EXPECT_NE(o, nullptr) << (log.lines().empty() ? "" : log.lines().back().text);
        return o;
    }
    /// A prefab instance entry for placeAll.
    static Json instance(const std::string& prefab, const std::string& name, engine::Vec2 at,
                         const Json& components = Json::array()) {
        return {{"prefab", "prefabs/" + prefab},
                {"name", name},
                {"id", name},
                {"transform", {{"position", {at.x, at.y, 0}}}},
                {"components", components}};
    }

    /// Moves the player (feet on the given height) and stops it.
    void putPlayer(float x, float feetY = 0) {
        player->transform.setPosition({x, feetY + kHalfHeight, 0});
        player->getComponent<engine::RigidBody2D>()->setVelocity({0, 0});
    }
    /// Holds the move input (-1 left, 0 still, 1 right) from the next frame on.
    void move(float x) { input->injectValue("Move", {x, 0}); }
    float playerY() const { return player->transform.position().y; }
    float playerX() const { return player->transform.position().x; }
    bool hit() const { return entity->IsHit(); }
    GameObject* floater(const char* name) const { return playerRoot->findChild(name); }

    void frames(int n) { t.frames(n); }
    /// Runs the frames of n cross-fade steps (one step every 0.02 s, two frames each).
    void steps(int n) { frames(2 * n); }

    /// The errors logged that name an object.
    std::vector<std::string> errorsAbout(const std::string& objectName) const {
        std::vector<std::string> out;
        for (const auto& l : log.lines())
            if (l.level == engine::LogLevel::Error &&
                l.text.find("\"" + objectName + "\"") != std::string::npos)
                out.push_back(l.text);
        return out;
    }

    engine::LogCapture log;
    TraceLines trace;
    testing_support::TestRuntime t{std::filesystem::path(RESOLUTE_SOURCE_DIR) / "content"};
    engine::PhysicsWorld* physics = nullptr;
    engine::InputSystem* input = nullptr;
    SoundManager* sound = nullptr;
    GameObject* playerRoot = nullptr;
    GameObject* player = nullptr;
    Player* entity = nullptr;

  private:
    // A sound manager with one short clip for every key the elements and the player play.
    void makeSound() {
        GameObject* root = t.rt.createObject("Sound");
        root->setActive(false);  // every field before any hook, as a scene load does
        auto source = [&](const char* n) {
            GameObject* o = t.rt.createObject(n, root);
            auto* s = o->addComponent<engine::AudioSourceComponent>();
            engine::Registry::stamp(*s, engine::Registry::instance().find("AudioSource"));
            return s;
        };
        sound = root->addComponent<SoundManager>();
        engine::Registry::stamp(*sound, engine::Registry::instance().find("SoundManager"));
        sound->_musicSource = source("Music");
        sound->_effectsSource = source("Effects");
        sound->_MasterSource = source("Master");
        sound->x16 = source("x16");
        sound->x8 = source("x8");
        sound->x4 = source("x4");
        sound->x2 = source("x2");
        const std::vector<float> blip(2 * 441, 0.0f);
        for (const char* key : {"9", "11", "12", "14"})
            sound->_soundClipList.push_back(
                {key, engine::AudioClip::fromStereoSamples(blip, std::string("clip") + key)});
        sound->_soundTemplate = engine::Prefab{
            std::make_shared<const Json>(
                Json::parse(R"({"name": "SceneSound", "components": [{"type": "AudioSource"}]})")),
            "scene sound"};
        root->setActive(true);
    }
};

/// The sprite a renderer shows, by its content path ("" for none).
inline std::string spriteOf(const GameObject* o) {
    auto* sr = o->getComponent<engine::SpriteRenderer>();
    return sr && sr->sprite() ? sr->sprite()->sourcePath() : "";
}
inline float alphaOf(const GameObject* o) {
    return o->getComponent<engine::SpriteRenderer>()->color.a;
}
/// A sprite of an element sheet: the look the sheet gives a ratio ("big_spike", 2 is its block).
inline std::string itemSprite(const std::string& sheet, int ratio) {
    return "sprites/art/elements/" + sheet + ".json#" + std::to_string(ratio);
}
/// A sprite of an element sheet: one look at a ratio ("locked_door", "open", 4).
inline std::string itemSprite(const std::string& sheet, const std::string& look, int ratio) {
    return "sprites/art/elements/" + sheet + ".json#" + look + "_" + std::to_string(ratio);
}

}  // namespace items_test
