// The shipped player running and jumping back and forth on a floor: the cost of a frame and
// the number of heap allocations per frame. The states, the controller and the input handler
// allocate nothing once warm; what is left comes from the engine (a physics contact that
// begins, an input action dispatched to an operation), on the frames where those happen.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include "engine/animation/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"
#include "engine/input/input_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counting replacements of the global allocation functions; malloc and free pair up, which
// the compiler cannot see across the replaced operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

static void BM_PlayerFrame(benchmark::State& state) {
    using namespace engine;
    log::setStderrEnabled(false);
    Runtime rt({std::filesystem::path(RESOLUTE_SOURCE_DIR) / "content", {}, true, false, 1});
    std::string error;
    PhysicsSettings settings;
    loadPhysicsSettings(rt, "settings/physics.json", settings, error);
    auto& physics = rt.addService(std::make_unique<PhysicsWorld>(rt, settings));
    AnimationSystem::install(rt);
    auto& input = rt.addService(std::make_unique<InputSystem>(rt));
    input.loadBindings("input/bindings.json", error);
    GameObject* floor = rt.createObject("Floor");
    floor->setLayer(physics.layerNamed("Ground"));
    floor->transform.setLocalPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider2D>()->setSize({400, 1});
    std::shared_ptr<const Json> def;
    if (!SceneLoader::loadPrefabDefinition(rt, "prefabs/player.json", def, error) ||
        !rt.instantiate(Prefab{def, "prefabs/player.json"})) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Run right for a second, jump, run left, jump: every state comes round.
    auto frame = [&](long i) {
        const long phase = i % 240;
        if (phase == 0) input.injectKey("Right", true);
        if (phase == 30 || phase == 150) input.injectKey("Space", true);
        if (phase == 40 || phase == 160) input.injectKey("Space", false);
        if (phase == 120) {
            input.injectKey("Right", false);
            input.injectKey("Left", true);
        }
        if (phase == 239) input.injectKey("Left", false);
        rt.runFrame(1.0 / 60.0);
    };
    long i = 0;
    for (; i < 480; ++i) frame(i);  // warm: every path taken once
    const long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        frame(i++);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_PlayerFrame);

BENCHMARK_MAIN();
