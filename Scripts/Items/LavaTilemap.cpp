/*
 * Calls the player's OnHit once on entry, provided the ratio is one of the five. It derives
 * straight from Component, so it does its own lookup, error message and inert flag, and it asks
 * GameData for the ratio at the moment of contact instead of subscribing to changes.
 */
#include "Items/LavaTilemap.h"

#include "GameData.h"
#include "Player/Player.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"

static engine::Registration<LavaTilemap> lavaTilemapRegistration(
    "LavaTilemap", "Lava: hurts the player who enters it, at every ratio");

bool LavaTilemap::HurtsAt(int ratio) {
    // Ratio 0, the state before a ratio is set, gives false.
    return ratio == 1 || ratio == 2 || ratio == 4 || ratio == 8 || ratio == 16;
}

void LavaTilemap::onCreated() {
    boxCollider2D = gameObject().getComponent<engine::BoxCollider2D>();
    player = runtime().findObjectOfType<Player>();
    std::string missing;
    // The test accepts a collider of another type, so boxCollider2D may stay null without an
    // error. When collider and player are both absent, the message names just the collider.
    if (!gameObject().getComponent<engine::Collider2D>())
        missing = "a trigger collider on its own object (its area)";
    else if (!player)
        missing = "a Player in the scene";
    if (missing.empty()) return;
    engine::log::error("LavaTilemap \"" + gameObject().path() + "\" needs " + missing +
                       "; it does nothing in this level");
    inert_ = true;
}

void LavaTilemap::onTriggerEnter(engine::Collider2D& other) {
    if (inert_ || !other.gameObject().compareTag("Player")) return;
    if (HurtsAt(GameData::Instance().GetResolutionRatio())) player->OnHit();
}
