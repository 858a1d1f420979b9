// One frame at 1920x1080 on the headless software target: a tilemap and 500 sprites, with the
// map at 400 x 60 tiles and at four times that area (800 x 120). Tilemaps are drawn from
// cached chunks culled to the view, so both must cost about the same. A third run adds a
// global light, a point light and bloom to show what they cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/bloom.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tilemap.h"

namespace {

using namespace engine;

// A tileset of 8 tiles of 16 x 16 texels with a little pattern each, so no blit is uniform.
std::shared_ptr<Texture> makeTileset() {
    auto t = std::make_shared<Texture>(128, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 128; ++x) {
            const int tile = x / 16;
            t->setPixel(x, y,
                        packArgb(40 + tile * 25, ((x ^ y) & 3) * 40, 200 - tile * 20,
                                 (x + y) % 7 == 0 ? 0 : 255));
        }
    return t;
}

struct Scene {
    std::filesystem::path dir;
    std::unique_ptr<Runtime> rt;
    Renderer* renderer = nullptr;

    Scene(int mapWidth, int mapHeight, bool effects) {
        dir = std::filesystem::temp_directory_path() / "resolute-render-bench";
        std::filesystem::create_directories(dir);
        log::setStderrEnabled(false);
        rt = std::make_unique<Runtime>(Runtime::Options{dir, {}, true, false, 1});
        std::string error;
        auto r = Renderer::create(*rt, Renderer::Options{1920, 1080}, error);
        renderer = &rt->addService(std::move(r));

        // 64 screen pixels per world unit: a view of 30 x 16.9 tiles in the middle of the map,
        // placed alike on both maps (where four chunks meet, a little off the pixel grid).
        GameObject* cam = rt->createObject("Main Camera");
        const float chunk = Tilemap::kChunkCells;
        cam->transform.setLocalPosition(
            {std::floor(mapWidth * 0.5f / chunk) * chunk + 0.37f, chunk + 0.21f, -10});
        cam->addComponent<Camera>()->orthographicSize = 1080 / 2 / 64.0f;

        GameObject* ground = rt->createObject("Ground");
        auto* map = ground->addComponent<Tilemap>();
        map->tileset = makeTileset();
        std::mt19937 gen(7);
        std::vector<int> ids(std::size_t(mapWidth) * mapHeight);
        for (int& id : ids) id = gen() % 10 < 2 ? 0 : 1 + int(gen() % 8);
        map->assign(mapWidth, mapHeight, std::move(ids));

        auto spriteTex = std::make_shared<Texture>(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                spriteTex->setPixel(
                    x, y, (x - 8) * (x - 8) + (y - 8) * (y - 8) < 50 ? packArgb(250, 230, 90) : 0u);
        auto sprite = Sprite::fromTexture(spriteTex);
        std::uniform_real_distribution<float> ux(-15, 15), uy(-8.4f, 8.4f);
        const Vec3 c = cam->transform.localPosition();
        for (int i = 0; i < 500; ++i) {
            GameObject* o = rt->createObject("Sprite");
            o->transform.setLocalPosition({c.x + ux(gen), c.y + uy(gen), 0});
            auto* sr = o->addComponent<SpriteRenderer>();
            sr->setSprite(sprite);
            sr->sortingOrder = 1;
            sr->color = {1, 1, 1, i % 3 == 0 ? 0.6f : 1.0f};
        }
        if (effects) {
            rt->createObject("Global Light 2D")->addComponent<Light2D>()->intensity = 0.8f;
            GameObject* lamp = rt->createObject("Lamp");
            lamp->transform.setLocalPosition({c.x + 3, c.y, 0});
            auto* point = lamp->addComponent<Light2D>();
            point->type = Light2D::Type::Point;
            point->radius = 6;
            rt->createObject("Volume")->addComponent<BloomVolume>()->intensity = 1.5f;
        }
        for (int i = 0; i < 3; ++i) rt->runFrame(1.0 / 60);  // chunks built, caches warm
    }
    ~Scene() {
        rt.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void frame(benchmark::State& state, int mapWidth, int mapHeight, bool effects) {
    Scene scene(mapWidth, mapHeight, effects);
    for (auto _ : state) scene.rt->runFrame(1.0 / 60);
    const RenderStats& s = scene.renderer->stats();
    state.counters["chunks"] = s.chunksDrawn;
    state.counters["drawn"] = s.renderables;
}

void BM_Frame_Map400x60_500Sprites(benchmark::State& s) {
    frame(s, 400, 60, false);
}
void BM_Frame_Map800x120_500Sprites(benchmark::State& s) {
    frame(s, 800, 120, false);
}
void BM_Frame_Map400x60_500Sprites_LightsBloom(benchmark::State& s) {
    frame(s, 400, 60, true);
}

BENCHMARK(BM_Frame_Map400x60_500Sprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Map800x120_500Sprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Map400x60_500Sprites_LightsBloom)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
