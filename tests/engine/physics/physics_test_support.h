// Helpers for the physics tests: a runtime with a physics world stepped one physics step per
// frame, object builders, a component that writes every contact hook into a journal, and a
// grid of solid cells for tilemap colliders.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/tile_solid_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/polygon_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/tilemap_collider.h"
#include "support/test_runtime.h"

namespace physics_test {

using namespace engine;

/// Adds a component whose fields are set before its hooks run (as a scene load does).
template <class C>
C* add(GameObject* o, const std::function<void(C&)>& setup = {}) {
    auto c = std::make_unique<C>();
    if (setup) setup(*c);
    return static_cast<C*>(o->addComponent(std::move(c)));
}

/// A runtime with a physics world; frames of 0.02 s run exactly one physics step each.
struct World {
    explicit World(PhysicsSettings settings = {})
        : physics(t.rt.addService(std::make_unique<PhysicsWorld>(t.rt, std::move(settings)))) {}
    static constexpr float kStep = 0.02f;
    /// Runs n frames of one physics step each.
    void steps(int n) {
        for (int i = 0; i < n; ++i) t.rt.runFrame(kStep);
    }
    /// An object at a position, on a layer.
    GameObject* object(const std::string& name, Vec2 at, int layer = 0,
                       GameObject* parent = nullptr) {
        GameObject* o = t.rt.createObject(name, parent);
        o->setLayer(layer);
        o->transform.setLocalPosition(Vec3(at));
        return o;
    }
    /// An object with a box collider (and a dynamic body with fixed rotation when asked).
    GameObject* box(const std::string& name, Vec2 at, Vec2 size, bool dynamic = false,
                    bool trigger = false, int layer = 0) {
        GameObject* o = object(name, at, layer);
        if (dynamic) add<RigidBody2D>(o, [](RigidBody2D& rb) { rb.fixedRotation = true; });
        add<BoxCollider2D>(o, [&](BoxCollider2D& c) {
            c.setSize(size);
            c.setIsTrigger(trigger);
        });
        return o;
    }
    testing_support::TestRuntime t;
    PhysicsWorld& physics;
};

/// Writes "step label kind other" for every contact hook of its object.
struct ContactJournal : Component {
    std::vector<std::string>* lines = nullptr;
    std::string label;
    Collision2D last{};
    std::function<void(const std::string& kind, Collider2D& other)> react;

    void note(const char* kind, Collider2D& other) {
        if (lines)
            lines->push_back(std::to_string(runtime().physicsStepCount()) + " " + label + " " +
                             kind + " " + other.gameObject().name);
        if (react) react(kind, other);
    }
    void onCollisionEnter(const Collision2D& c) override {
        last = c;
        note("enter", *c.collider);
    }
    void onCollisionStay(const Collision2D& c) override {
        last = c;
        note("stay", *c.collider);
    }
    void onCollisionExit(const Collision2D& c) override {
        last = c;
        note("exit", *c.collider);
    }
    void onTriggerEnter(Collider2D& other) override { note("trigger-enter", other); }
    void onTriggerStay(Collider2D& other) override { note("trigger-stay", other); }
    void onTriggerExit(Collider2D& other) override { note("trigger-exit", other); }
};

/// Adds a journal to an object.
inline ContactJournal* journal(GameObject* o, std::vector<std::string>& lines) {
    auto* j = o->addComponent<ContactJournal>();
    j->lines = &lines;
    j->label = o->name;
    return j;
}

/// Lines of the journal that mention a kind, e.g. "stay".
inline int countOf(const std::vector<std::string>& lines, const std::string& fragment) {
    int n = 0;
    for (auto& l : lines)
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

/// Solid cells from rows of text, top row first: '#' solid, anything else free.
struct TileGrid : Component, TileSolidSource {
    std::vector<std::string> rows;
    Vec2 cell{1, 1};
    Vec2 origin{0, 0};
    std::uint64_t revision = 0;

    int width() const override { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
    int height() const override { return static_cast<int>(rows.size()); }
    bool isSolid(int x, int y) const override {
        return rows[rows.size() - 1 - static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] ==
               '#';
    }
    Vec2 solidCellSize() const override { return cell; }
    Vec2 solidOrigin() const override { return origin; }
    std::uint64_t solidRevision() const override { return revision; }
    /// Changes one cell (x from the left, y from the bottom).
    void set(int x, int y, bool solid) {
        rows[rows.size() - 1 - static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
            solid ? '#' : '.';
        ++revision;
    }
};

}  // namespace physics_test
