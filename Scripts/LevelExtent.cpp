/*
 * Computes one box around the tilemaps of a level and lists the objects with colliders that stand
 * too far from it. Of builds the box, FarOutside compares object positions with it, and Explain
 * words the result for one object. The box is a snapshot: maps moved after Of has run are not
 * taken into account.
 */
#include "LevelExtent.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/tilemap_collider.h"
#include "engine/render/tilemap.h"

LevelExtent LevelExtent::Of(engine::Scene& scene) {
    LevelExtent extent;
    for (const auto& root : scene.roots()) {
        if (root->name != "SceneMaps") continue;
        std::vector<engine::Tilemap*> tilemaps;
        root->getComponentsInChildren(tilemaps, true);
        for (engine::Tilemap* tm : tilemaps) {
            if (tm->width() <= 0 || tm->height() <= 0) continue;
            const engine::Vec2 a = tm->cellToWorld(0, 0);
            const engine::Vec2 b = tm->cellToWorld(tm->width(), tm->height());
            // The corners are sorted per axis because a mirrored map can swap them: (5, 0) and
            // (-3, 4) give lo (-3, 0) and hi (5, 4).
            const engine::Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
            const engine::Vec2 hi{std::max(a.x, b.x), std::max(a.y, b.y)};
            // The first map replaces the default (0, 0) corners; merging with them would stretch
            // the box to the origin.
            if (extent.empty) {
                extent.min = lo;
                extent.max = hi;
                extent.empty = false;
            } else {
                extent.min = {std::min(extent.min.x, lo.x), std::min(extent.min.y, lo.y)};
                extent.max = {std::max(extent.max.x, hi.x), std::max(extent.max.y, hi.y)};
            }
        }
    }
    return extent;
}

std::vector<engine::GameObject*> LevelExtent::FarOutside(engine::Scene& scene) const {
    std::vector<engine::GameObject*> far;
    if (empty) return far;
    auto outside = [&](const engine::GameObject& o) {
        const engine::Vec3 p = o.transform.position();
        // With max.x at 64, x = 72 still passes and 72.5 is outside.
        return p.x < min.x - kFarOutside || p.x > max.x + kFarOutside ||
               p.y < min.y - kFarOutside || p.y > max.y + kFarOutside;
    };
    for (const auto& root : scene.roots()) {
        if (root->name == "SceneMaps" || root->tag == "Bounds") continue;
        std::vector<engine::Collider2D*> colliders;
        root->getComponentsInChildren(colliders, true);
        // An object with several colliders is listed once; a list per root is enough, as no object
        // sits under two roots.
        std::vector<const engine::GameObject*> seen;
        auto consider = [&](engine::GameObject& o) {
            if (std::find(seen.begin(), seen.end(), &o) != seen.end()) return;
            seen.push_back(&o);
            if (outside(o)) far.push_back(&o);
        };
        for (engine::Collider2D* c : colliders)
            if (!dynamic_cast<engine::TilemapCollider2D*>(c)) consider(c->gameObject());
    }
    return far;
}

std::string LevelExtent::Explain(const engine::GameObject& far) const {
    const engine::Vec3 p = far.transform.position();
    char text[160];
    std::snprintf(text, sizeof text,
                  "stands at (%g, %g), far outside the level's maps ((%g, %g) to (%g, %g))", p.x,
                  p.y, min.x, min.y, max.x, max.y);
    return text;
}
