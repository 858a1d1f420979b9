// The cull grid: a query meets every box that meets its rectangle, once, through moves, look
// changes and renderables going; and the renderer, culling through it, draws exactly what a
// test of every renderable would, however things move or change their look.
#include "engine/render/cull_grid.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>

#include "render_test_support.h"

using namespace render_test;

namespace {

// A renderable that is nothing but a box.
struct BoxRenderable : Renderable {
    CullBox box;
    int drawOrder() const override { return 0; }
    bool visibleIn(const CameraView&) const override { return false; }
    void draw(Renderer&, const CameraView&) override {}
    CullBox cullBox() const override { return box; }
    void reshape(CullBox b) {
        box = b;
        boundsChanged();
    }
};

CullBox boxAt(Vec2 lo, Vec2 size) {
    return {CullBox::Kind::Box, lo, lo + size};
}

bool meets(const CullBox& b, Vec2 lo, Vec2 hi) {
    if (b.kind == CullBox::Kind::Everywhere) return true;
    return b.kind == CullBox::Kind::Box && b.hi.x > lo.x && b.lo.x < hi.x && b.hi.y > lo.y &&
           b.lo.y < hi.y;
}

// Boxes of every kind the grid must cope with: mostly small ones over a map, a few large,
// some far outside it, some broken, some nothing or anywhere.
CullBox randomBox(std::mt19937& gen) {
    std::uniform_real_distribution<float> pos(-5, 95), side(0.1f, 2), unit(0, 1);
    const float kind = unit(gen);
    const Vec2 lo{pos(gen), pos(gen) * 0.4f};
    if (kind < 0.70f) return boxAt(lo, {side(gen), side(gen)});
    if (kind < 0.76f) return boxAt(lo, {side(gen) * 20, side(gen)});  // a long beam
    if (kind < 0.785f) return boxAt(lo, {side(gen), side(gen) * 8});  // a tall column
    if (kind < 0.80f) {                                               // far away, to any side
        const float sx = unit(gen) < 0.5f ? -1 : 1, sy = unit(gen) < 0.5f ? -1 : 1;
        return boxAt({sx * 1e5f * (1 + unit(gen)), sy * 1e4f * (1 + unit(gen))}, {1, 1});
    }
    if (kind < 0.84f) return boxAt({std::numeric_limits<float>::quiet_NaN(), lo.y}, {1, 1});
    if (kind < 0.87f) return boxAt(lo, {std::numeric_limits<float>::infinity(), 1});
    if (kind < 0.92f) return {CullBox::Kind::Everywhere, {}, {}};
    if (kind < 0.96f) return {};  // nothing to show
    return boxAt(lo, {0, 0});     // a point
}

struct CullGridTest : ::testing::Test {
    testing_support::TestRuntime t;
    std::vector<BoxRenderable*> items;
    std::vector<Renderable*> list;
    CullGrid grid;
    std::mt19937 gen{18};

    void make(int n) {
        for (int i = 0; i < n; ++i) {
            GameObject* o = t.rt.createObject("Box");
            items.push_back(o->addComponent<BoxRenderable>());
            items.back()->box = randomBox(gen);
            list.push_back(items.back());
        }
        grid.rebuild(list);
    }

    // Every query of a set of rectangles visits each box meeting it, and nothing twice.
    void expectQueriesRight(const char* when) {
        SCOPED_TRACE(when);
        std::uniform_real_distribution<float> pos(-20, 110), side(0.01f, 40);
        std::vector<std::pair<Vec2, Vec2>> rects = {
            {{-1e9f, -1e9f}, {1e9f, 1e9f}},  // everything
            {{40, 10}, {40, 10}},            // a point
            {{-1e30f, 0}, {0, 1}},           // far off to one side
        };
        for (int i = 0; i < 200; ++i) {
            const Vec2 lo{pos(gen), pos(gen) * 0.4f};
            rects.push_back({lo, lo + Vec2{side(gen), side(gen) * 0.6f}});
        }
        for (const auto& [lo, hi] : rects) {
            std::vector<int> seen;
            grid.query(lo, hi, [&](int slot) { seen.push_back(slot); });
            std::sort(seen.begin(), seen.end());
            ASSERT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end())
                << "a renderable was visited twice";
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (!items[i] || !meets(items[i]->box, lo, hi)) continue;
                ASSERT_TRUE(std::binary_search(seen.begin(), seen.end(), int(i)))
                    << "box " << i << " at " << items[i]->box.lo.x << "," << items[i]->box.lo.y
                    << " missing from the query " << lo.x << "," << lo.y << " .. " << hi.x << ","
                    << hi.y;
            }
            for (int slot : seen)
                ASSERT_TRUE(items[std::size_t(slot)]) << "a forgotten renderable was visited";
        }
    }
};

TEST_F(CullGridTest, QueriesMeetEveryBoxThroughMovesLookChangesAndLosses) {
    make(600);
    EXPECT_LT(grid.cellSize(), 8) << "a few far boxes must not stretch the cells";
    EXPECT_GT(grid.columns() * grid.rows(), 100);
    EXPECT_LT(grid.everywhereCount(), 200) << "small boxes belong in cells";
    expectQueriesRight("as built");

    // Half change their look (reported), a quarter move (their objects listed as moved).
    std::vector<GameObject*> moved;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i % 2 == 0) {
            items[i]->reshape(randomBox(gen));
            items[i]->reshape(randomBox(gen));  // twice in a frame: read once, as it is last
        } else if (i % 4 == 1) {
            items[i]->box = randomBox(gen);
            moved.push_back(&items[i]->gameObject());
        }
    }
    grid.refreshChanged();
    grid.refreshObjects(moved);
    expectQueriesRight("after moves and look changes");

    // Renderables that go are forgotten at once, and their reports after that are ignored.
    for (std::size_t i = 0; i < items.size(); i += 3) {
        t.rt.destroyNow(&items[i]->gameObject());
        items[i] = nullptr;
    }
    t.frames(1);  // their memory goes at the end of the frame
    EXPECT_EQ(grid.tracked(), int(items.size() - (items.size() + 2) / 3));
    expectQueriesRight("after losses");

    // Objects the grid does not track are skipped.
    GameObject* stranger = t.rt.createObject("Stranger");
    stranger->addComponent<BoxRenderable>()->reshape(boxAt({1, 1}, {1, 1}));
    std::vector<GameObject*> strangers = {stranger};
    grid.refreshObjects(strangers);
    grid.refreshChanged();
    expectQueriesRight("after a stranger's move");
}

TEST_F(CullGridTest, LifetimesOnEitherSide) {
    auto early = std::make_unique<BoxRenderable>();
    auto late = std::make_unique<BoxRenderable>();
    early->box = late->box = boxAt({0, 0}, {1, 1});
    {
        CullGrid local;
        std::vector<Renderable*> both = {early.get(), late.get()};
        local.rebuild(both);
        EXPECT_EQ(early->boundsListener(), &local);
        early.reset();  // goes first: the grid forgets it
        EXPECT_EQ(local.tracked(), 1);
        int visits = 0;
        local.query({-1, -1}, {2, 2}, [&](int slot) {
            EXPECT_EQ(slot, 1);
            ++visits;
        });
        EXPECT_EQ(visits, 1);
    }
    // The grid went first: the renderable no longer reports to it.
    EXPECT_EQ(late->boundsListener(), nullptr);
    late->reshape(boxAt({2, 2}, {1, 1}));
}

// ---- the renderer culling through it ---------------------------------------------------------

struct CulledDrawingTest : RenderTest {
    Camera* camera = nullptr;
    void SetUp() override {
        RenderTest::SetUp();
        camera = addCamera();  // sees x -4..4, y -2..2
    }
    // What a test of every sprite renderer would draw with the camera's view this frame.
    int drawnByWalkingAll() {
        const CameraView view = camera->view(renderer->outputSize());
        int n = 0;
        rt.visitObjects([&](GameObject& o) {
            for (auto& c : o.components())
                if (auto* r = dynamic_cast<Renderable*>(c.get()))
                    if (r->enabled() && r->visibleIn(view)) ++n;
            return true;
        });
        return n;
    }
};

// A listener that writes down who reported.
struct Recorder : BoundsListener {
    std::vector<Renderable*> heard;
    void boundsChanged(Renderable& r) override { heard.push_back(&r); }
    void forget(Renderable&) override {}
};

TEST_F(CulledDrawingTest, SpriteLookChangesReportExactlyWhenTheBoxCanChange) {
    auto one = Sprite::fromTexture(solid(1, 1, kRed)),
         twin = Sprite::fromTexture(solid(1, 1, kGreen)),  // another picture, the same box
        wider = Sprite::fromTexture(solid(2, 1, kRed)),
         denser = Sprite::fromTexture(solid(1, 1, kRed), {0, 0, 1, 1}, 32),
         offCentre = Sprite::fromTexture(solid(1, 1, kRed), {0, 0, 1, 1}, 16, {0.5f, 0});
    SpriteRenderer* s = addSprite(one);
    Recorder recorder;
    s->watchBounds(&recorder, 0);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool reported;
    };
    const Case cases[] = {
        {"the same picture again", [&] { s->setSprite(one); }, false},
        {"another picture of the same size, density and pivot", [&] { s->setSprite(twin); }, false},
        {"a wider picture", [&] { s->setSprite(wider); }, true},
        {"more pixels per unit", [&] { s->setSprite(denser); }, true},
        {"another pivot", [&] { s->setSprite(offCentre); }, true},
        {"no picture", [&] { s->setSprite(nullptr); }, true},
        {"a picture again", [&] { s->setSprite(one); }, true},
        {"mirrored left to right", [&] { s->setFlipX(true); }, true},
        {"mirrored left to right again", [&] { s->setFlipX(true); }, false},
        {"mirrored top to bottom", [&] { s->setFlipY(true); }, true},
        {"a new colour (the box does not depend on it)",
         [&] {
             s->color = {0, 1, 0, 0.5f};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.heard.clear();
        c.change();
        EXPECT_EQ(recorder.heard.size(), c.reported ? 1u : 0u);
    }
    s->watchBounds(nullptr, -1);
}

TEST_F(CulledDrawingTest, ANewPictureReachingIntoTheViewShowsAtOnce) {
    // A row of small sprites above the view lays the grid out in cells of a few units; the
    // sprite under test starts far to the right of the view, and its new picture reaches in.
    auto dot = Sprite::fromTexture(solid(1, 1, kBlue), {0, 0, 1, 1}, 1);
    for (int i = 0; i < 200; ++i) addSprite(dot, {-50 + i * 0.5f, 10, 0});
    auto small = Sprite::fromTexture(solid(1, 1, kRed), {0, 0, 1, 1}, 1, {1, 0.5f});
    auto wide = Sprite::fromTexture(solid(34, 1, kGreen), {0, 0, 34, 1}, 1, {1, 0.5f});
    SpriteRenderer* s = addSprite(small, {30, 0, 0});  // x 29..30
    frame();
    EXPECT_EQ(px(kWidth / 2, 32), kBlack);
    s->setSprite(wide);  // x -4..30
    frame();
    EXPECT_EQ(px(kWidth / 2, 32), kGreen);
    s->setSprite(small);
    frame();
    EXPECT_EQ(px(kWidth / 2, 32), kBlack);
}

TEST_F(CulledDrawingTest, DrawsWhatATestOfEveryRenderableWouldAsThingsMove) {
    // A field of sprites far larger than the view, some under moving parents; the camera, the
    // parents and some sprites move every frame, and some sprites flip.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> pos(-60, 60), unit(0, 1);
    auto pic = Sprite::fromTexture(solid(2, 2, kWhite), {0, 0, 2, 2}, 2);
    std::vector<GameObject*> parents;
    for (int i = 0; i < 6; ++i) {
        parents.push_back(rt.createObject("Parent"));
        parents.back()->transform.setPosition({pos(gen), pos(gen) * 0.3f, 0});
    }
    std::vector<SpriteRenderer*> sprites;
    for (int i = 0; i < 800; ++i) {
        GameObject* parent = i % 5 == 0 ? parents[std::size_t(i) % parents.size()] : nullptr;
        sprites.push_back(addSprite(pic, {}, parent));
        sprites.back()->transform().setPosition({pos(gen), pos(gen) * 0.3f, unit(gen)});
    }
    for (int f = 0; f < 120; ++f) {
        camera->transform().setPosition({std::sin(f * 0.05f) * 40, std::cos(f * 0.07f) * 12, -10});
        for (GameObject* p : parents) {
            const Vec3 at = p->transform.position();
            p->transform.setPosition({at.x + (unit(gen) - 0.5f) * 4, at.y, 0});
        }
        for (int k = 0; k < 20; ++k) {
            SpriteRenderer* s = sprites[std::size_t(gen() % sprites.size())];
            s->transform().setPosition({pos(gen), pos(gen) * 0.3f, 0});
            s->setFlipY(!s->flipY());
        }
        frame();
        ASSERT_EQ(renderer->stats().renderables, drawnByWalkingAll()) << "frame " << f;
        EXPECT_LT(renderer->stats().tested, 150) << "the camera looks at the few near its view";
    }
}

}  // namespace
