// The shipped player (prefabs/player.json with the Pix tuning, the real physics settings and
// bindings) on a flat floor: the prefab is complete, every ratio has its own look, and the
// feel matches the numbers: a held jump reaches v²/2g, a tap clearly less, running is
// movementVelocity.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/scene_loader.h"
#include "engine/render/sprite_renderer.h"
#include "player_rig.h"

using namespace player_test;

namespace {
// Builds a runtime on the real content folder and runs it until the player stands still; the tests
// then drive it with raw key names or animator parameters and step frames by hand. Physics,
// animation and input are registered before the objects that depend on them, and the prefab is
// instantiated last. What a test reads back (position, velocity, current state, sprite, viewed
// log) comes from the live objects. Expected speeds and heights are computed from the loaded
// player data and gravity, so retuning moves them too, within the fixed bounds set on the jump
// height.
struct Shipped {
    // Checks here are EXPECT because gtest's ASSERT macros cannot be used in a constructor; a
    // failed load is recorded and construction goes on, so a test has to check player before
    // relying on it.
    Shipped() {
        std::string error;
        PhysicsSettings settings;
        EXPECT_TRUE(loadPhysicsSettings(t.rt, "settings/physics.json", settings, error)) << error;
        physics = &t.rt.addService(std::make_unique<PhysicsWorld>(t.rt, settings));
        AnimationSystem::install(t.rt);
        input = &t.rt.addService(std::make_unique<InputSystem>(t.rt));
        EXPECT_TRUE(input->loadBindings("input/bindings.json", error)) << error;
        GameObject* floor = t.rt.createObject("Floor");
        floor->setLayer(physics->layerNamed("Ground"));
        // One unit thick and centred at -0.5, the floor has its top at y = 0, which lets feet()
        // read directly as height above it.
        floor->transform.setLocalPosition({0, -0.5f, 0});
        floor->addComponent<BoxCollider2D>()->setSize({400, 1});
        std::shared_ptr<const Json> def;
        EXPECT_TRUE(SceneLoader::loadPrefabDefinition(t.rt, "prefabs/player.json", def, error))
            << error;
        root = t.rt.instantiate(Prefab{def, "prefabs/player.json"});
        EXPECT_NE(root, nullptr);
        player = root ? root->findChild("Player") : nullptr;
        t.frames(5);
    }
    PlayerMoveController& pmc() { return *player->getComponent<PlayerMoveController>(); }
    RigidBody2D& rb() { return *player->getComponent<RigidBody2D>(); }
    float feet() { return player->transform.position().y - 0.45f; }
    /// The highest the feet get in the next two seconds.
    float peak() {
        // Starts from the present height, so a jump that never happens returns the standing
        // height. Sampling is once per frame, so the true top may lie slightly above the result.
        float best = feet();
        for (int i = 0; i < 120; ++i) {
            t.frames(1);
            best = std::max(best, feet());
        }
        return best;
    }
    /// Gravity on the player's body, downwards.
    float gravity() { return -physics->gravity().y * rb().gravityScale; }

    // Declared before the runtime, so it is constructed first and destroyed last.
    LogCapture log;
    testing_support::TestRuntime t{std::filesystem::path(RESOLUTE_SOURCE_DIR) / "content"};
    PhysicsWorld* physics = nullptr;
    InputSystem* input = nullptr;
    GameObject* root = nullptr;
    GameObject* player = nullptr;
};
}  // namespace

TEST(ShippedPlayer, ThePrefabHoldsEverythingALevelExpects) {
    Shipped s;
    ASSERT_NE(s.player, nullptr);
    EXPECT_EQ(s.log.count(LogLevel::Error), 0);
    EXPECT_EQ(s.log.count(LogLevel::Warning), 0);
    EXPECT_EQ(s.root->name, "PlayerAndFloater");
    EXPECT_EQ(s.player->tag, "Player");
    EXPECT_EQ(s.player->layer(), s.physics->layerNamed("Player"));
    for (const char* floater : {"KeyFloaterGold", "KeyFloaterSilver"}) {
        ASSERT_NE(s.root->findChild(floater), nullptr) << floater;
        EXPECT_FALSE(s.root->findChild(floater)->activeSelf()) << floater;
    }
    EXPECT_NE(s.player->getComponent<Player>(), nullptr);
    EXPECT_NE(s.player->getComponent<PlayerInputHandler>(), nullptr);
    EXPECT_EQ(s.pmc().groundCheckPoint, s.player->findChild("GroundCheck"));
    EXPECT_EQ(s.pmc().playerData->assetPath, "data/player/Pix.json");
    EXPECT_EQ(s.pmc().StateMachine().CurrentState(), &s.pmc().IdleState())
        << "standing on the floor";
    GameObject* ghost = s.player->findChild("PlayerTransitionShower");
    ASSERT_NE(ghost, nullptr);
    auto* a = s.player->getComponent<Animator>();
    auto* g = ghost->getComponent<Animator>();
    EXPECT_EQ(a->controllerAsset(), g->controllerAsset());  // one controller: same parameters
    EXPECT_EQ(g->getFloat("alpha"), 0);
    const AnimatorController& c = *a->controllerAsset();
    for (const char* p :
         {"idle", "move", "land", "inAir", "xVelocity", "yVelocity", "resolutionRatio", "alpha"})
        EXPECT_GE(c.parameterIndex(p), 0) << p;
    ASSERT_GE(c.stateIndex("Hit"), 0);
    // The state holds an index into the controller's clips, hence the check above that the state
    // exists.
    const AnimationClip& hit = c.clips[c.states[c.stateIndex("Hit")].clip];
    ASSERT_FALSE(hit.events.empty());
    EXPECT_EQ(hit.events.back().operation, "OnDeathAnimFinish");
    // The event must sit exactly on the clip's end; any earlier and it would come before the
    // animation has played out.
    EXPECT_DOUBLE_EQ(hit.events.back().time, hit.length());
}

TEST(ShippedPlayer, EveryRatioHasALookOfItsOwnOneTileInSize) {
    Shipped s;
    auto* a = s.player->getComponent<Animator>();
    auto* sr = s.player->getComponent<SpriteRenderer>();
    ASSERT_NE(sr, nullptr);
    std::vector<std::shared_ptr<Sprite>> looks;
    for (int ratio : {16, 8, 4, 2, 1}) {
        a->setFloat("resolutionRatio", static_cast<float>(ratio));
        s.t.frames(1);
        ASSERT_NE(sr->sprite(), nullptr) << ratio;
        EXPECT_EQ(a->currentSpriteSet(), ratio);
        EXPECT_FLOAT_EQ(sr->sprite()->worldSize().x, 1) << ratio;
        // Holding each sprite keeps it alive, so a later one cannot reuse its address and five
        // distinct pointers mean five distinct sprites.
        looks.push_back(sr->sprite());
    }
    EXPECT_EQ(std::set<std::shared_ptr<Sprite>>(looks.begin(), looks.end()).size(), 5u);
    EXPECT_EQ(s.log.count(LogLevel::Warning), 0);
}

TEST(ShippedPlayer, AHeldJumpReachesTheHeightOfItsNumbersAndATapClearlyLess) {
    Shipped s;
    const PlayerData& d = *s.pmc().playerData;
    // For example, 12 u/s against a gravity of 30 gives 144 / 60 = 2.4 units.
    const float expected = d.jumpVelocity * d.jumpVelocity / (2 * s.gravity());
    EXPECT_GT(expected, 2.2f);  // clears a two-tile wall
    EXPECT_LT(expected, 3.5f);
    s.input->injectKey("Space", true);
    const float held = s.peak();
    EXPECT_NEAR(held, expected, 0.25f);  // the step's integration error is a fraction of a tile
    s.input->injectKey("Space", false);
    // Half a second to land and settle, since the second jump must also start from idle on the
    // floor.
    s.t.frames(30);
    ASSERT_EQ(s.pmc().StateMachine().CurrentState(), &s.pmc().IdleState());
    s.input->injectKey("Space", true);
    // No frame runs between press and release, which makes this the shortest possible tap.
    s.input->injectKey("Space", false);
    const float tapped = s.peak();
    EXPECT_GT(tapped, 0.3f);
    EXPECT_LT(tapped, held * 0.5f);
}

TEST(ShippedPlayer, RunningIsMovementVelocityAndStopsAtOnce) {
    Shipped s;
    const float speed = s.pmc().playerData->movementVelocity;
    s.input->injectKey("D", true);
    // Lets the run reach full speed first, so the start-up frames do not shorten the measured
    // distance.
    s.t.frames(10);
    const float x0 = s.player->transform.position().x;
    s.t.frames(60);  // one second
    EXPECT_NEAR(s.player->transform.position().x - x0, speed, speed * 0.02f);
    EXPECT_FLOAT_EQ(s.rb().velocity().x, speed);
    EXPECT_EQ(s.pmc().FacingDirection(), 1);
    s.input->injectKey("D", false);
    // Both key changes come before the next frame, so the player turns straight round without a
    // frame of no input.
    s.input->injectKey("Left", true);
    s.t.frames(3);
    EXPECT_EQ(s.pmc().FacingDirection(), -1);
    EXPECT_FLOAT_EQ(s.rb().velocity().x, -speed);
    s.input->injectKey("Left", false);
    s.t.frames(3);
    EXPECT_EQ(s.rb().velocity().x, 0);
}
