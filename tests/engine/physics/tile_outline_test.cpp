#include "engine/physics/tile_outline.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace engine {
namespace {

using Loop = std::vector<Vec2>;

// A grid drawn as text, top row first, '#' solid; cell (0,0) is the bottom-left character.
struct Grid {
    int width = 0, height = 0;
    std::vector<std::string> rows;  // top row first
    bool solid(int x, int y) const { return rows[height - 1 - y][x] == '#'; }
    int solidCount() const {
        int n = 0;
        for (const auto& r : rows) n += static_cast<int>(std::count(r.begin(), r.end(), '#'));
        return n;
    }
};

Grid gridFromArt(std::vector<std::string> rows) {
    Grid g;
    g.height = static_cast<int>(rows.size());
    g.width = g.height ? static_cast<int>(rows[0].size()) : 0;
    g.rows = std::move(rows);
    return g;
}

std::vector<Loop> outline(const Grid& g) {
    return buildTileOutlines(g.width, g.height, [&](int x, int y) { return g.solid(x, y); });
}

// Starts each loop at its lowest-then-leftmost point (keeping its direction) and sorts the
// loops, so results compare independently of where tracing began.
std::vector<std::vector<std::pair<float, float>>> canonical(const std::vector<Loop>& loops) {
    std::vector<std::vector<std::pair<float, float>>> out;
    for (const auto& loop : loops) {
        std::vector<std::pair<float, float>> pts;
        for (const auto& p : loop) pts.emplace_back(p.x, p.y);
        auto lowest = std::min_element(pts.begin(), pts.end(), [](auto a, auto b) {
            return std::tie(a.second, a.first) < std::tie(b.second, b.first);
        });
        std::rotate(pts.begin(), lowest, pts.end());
        out.push_back(std::move(pts));
    }
    std::sort(out.begin(), out.end());
    return out;
}

float signedArea(const Loop& loop) {
    float a = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const Vec2 p = loop[i], q = loop[(i + 1) % loop.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

struct ShapeCase {
    const char* name;
    std::vector<std::string> art;
    std::vector<std::vector<std::pair<float, float>>> loops;  // canonical form
};

TEST(TileOutline, TracesKnownShapes) {
    const std::vector<ShapeCase> cases = {
        {"single cell", {"#"}, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        {"L shape", {"#.", "##"}, {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}},
        {"ring with a hole (hole runs clockwise)",
         {"###", "#.#", "###"},
         {{{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}}},
        {"cells touching at a corner are separate loops",
         {".#", "#."},
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}}},
        {"holes touching at a corner are separate loops",
         {"####", "#.##", "##.#", "####"},
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}},
          {{1, 2}, {1, 3}, {2, 3}, {2, 2}},
          {{2, 1}, {2, 2}, {3, 2}, {3, 1}}}},
        {"a pocket touching the outside at a corner is split off",
         {"###", "#.#", "##."},
         {{{0, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 3}, {0, 3}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}}},
        {"a 400-tile floor is one edge",
         {std::string(400, '#')},
         {{{0, 0}, {400, 0}, {400, 1}, {0, 1}}}},
        {"empty grid", {"...", "..."}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canonical(outline(gridFromArt(c.art))), c.loops);
    }
}

TEST(TileOutline, DegenerateGridsGiveNothing) {
    auto all = [](int, int) { return true; };
    EXPECT_TRUE(buildTileOutlines(0, 5, all).empty());
    EXPECT_TRUE(buildTileOutlines(5, -1, all).empty());
    EXPECT_TRUE(buildTileOutlines(3, 3, nullptr).empty());
}

// On random grids every loop must be simple, turn at every point, and cover exactly the cell
// sides between solid and free cells with the solid cell on the left; the signed areas (outer
// loops positive, holes negative) must add up to the number of solid cells.
TEST(TileOutline, RandomGridsKeepEveryInvariant) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + static_cast<int>(rng() % 14), h = 1 + static_cast<int>(rng() % 10);
        const unsigned density = 30 + rng() % 50;
        std::vector<uint8_t> cells(static_cast<size_t>(w * h));
        for (auto& c : cells) c = (rng() % 100) < density;
        auto solid = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < w && y < h && cells[static_cast<size_t>(y * w + x)];
        };
        SCOPED_TRACE("round " + std::to_string(round));

        using Unit = std::tuple<int, int, int, int>;  // directed unit edge from (x,y) to (x2,y2)
        std::set<Unit> expected, traced;
        int solidCount = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (!solid(x, y)) continue;
                ++solidCount;
                if (!solid(x, y - 1)) expected.insert({x, y, x + 1, y});
                if (!solid(x + 1, y)) expected.insert({x + 1, y, x + 1, y + 1});
                if (!solid(x, y + 1)) expected.insert({x + 1, y + 1, x, y + 1});
                if (!solid(x - 1, y)) expected.insert({x, y + 1, x, y});
            }
        }

        float area = 0;
        for (const auto& loop : buildTileOutlines(w, h, solid)) {
            ASSERT_GE(loop.size(), 4u);
            std::set<std::pair<float, float>> seen;
            for (size_t i = 0; i < loop.size(); ++i) {
                const Vec2 a = loop[i], b = loop[(i + 1) % loop.size()],
                           c = loop[(i + 2) % loop.size()];
                EXPECT_TRUE(seen.insert({a.x, a.y}).second) << "point visited twice";
                const int dx = static_cast<int>(b.x - a.x), dy = static_cast<int>(b.y - a.y);
                ASSERT_TRUE((dx == 0) != (dy == 0)) << "edge not axis-aligned or empty";
                const int ex = static_cast<int>(c.x - b.x), ey = static_cast<int>(c.y - b.y);
                EXPECT_NE(dx * ey - dy * ex, 0) << "collinear point kept";
                const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
                for (int k = 0; k < std::abs(dx) + std::abs(dy); ++k) {
                    const int x0 = static_cast<int>(a.x) + k * sx,
                              y0 = static_cast<int>(a.y) + k * sy;
                    EXPECT_TRUE(traced.insert({x0, y0, x0 + sx, y0 + sy}).second)
                        << "cell side traced twice";
                }
            }
            area += signedArea(loop);
        }
        EXPECT_EQ(traced, expected);
        EXPECT_FLOAT_EQ(area, static_cast<float>(solidCount));
    }
}

// --- Box2D: the loops must be what a chain shape collides with ---------------------------------

constexpr float kStep = 0.02f;
constexpr float kHalf = 0.4f;  // the test box is 0.8 wide, like the player

struct ChainWorld {
    b2World world{b2Vec2(0, -10)};
    b2Body* ground = nullptr;

    explicit ChainWorld(const Grid& g) {
        b2BodyDef def;
        ground = world.CreateBody(&def);
        for (const auto& loop : outline(g)) {
            std::vector<b2Vec2> pts;
            for (const auto& p : loop) pts.emplace_back(p.x, p.y);
            b2ChainShape chain;
            chain.CreateLoop(pts.data(), static_cast<int32>(pts.size()));
            b2FixtureDef fixture;
            fixture.shape = &chain;
            fixture.friction = 0;
            ground->CreateFixture(&fixture);
        }
    }

    // A free-turning box: a corner caught on a seam tips it, which a fixed one would hide.
    b2Body* addBox(b2Vec2 position, float friction) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = position;
        def.allowSleep = false;
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(kHalf, kHalf);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1;
        fixture.friction = friction;
        body->CreateFixture(&fixture);
        return body;
    }

    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) world.Step(kStep, 8, 3);
    }
};

struct RestCase {
    const char* name;
    std::vector<std::string> art;
    b2Vec2 drop;
    b2Vec2 push;       // velocity given once the box has landed
    float minX, maxX;  // where the box must end up
    float topY;        // the surface it must rest on
};

TEST(TileOutlineBox2D, DroppedBoxRestsOnTheSolidSide) {
    const std::vector<RestCase> cases = {
        {"single cell", {"#"}, {0.5f, 3}, {0, 0}, 0.4f, 0.6f, 1},
        {"L shape, lower arm", {"#.", "##"}, {1.5f, 4}, {0, 0}, 1.4f, 1.6f, 1},
        {"L shape, upper arm", {"#.", "##"}, {0.5f, 4}, {0, 0}, 0.4f, 0.6f, 2},
        {"corner-touching cells, upper one", {".#", "#."}, {1.5f, 4}, {0, 0}, 1.4f, 1.6f, 2},
        {"inside a hole, pushed into its wall",
         {"######", "#....#", "#....#", "#....#", "######"},
         {3, 2.5f},
         {8, 0},
         1 + kHalf,
         5 - kHalf + 0.03f,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChainWorld w(gridFromArt(c.art));
        b2Body* box = w.addBox(c.drop, 0.6f);
        w.run(2);
        box->SetLinearVelocity(box->GetLinearVelocity() + c.push);
        w.run(2);
        const b2Vec2 p = box->GetPosition();
        EXPECT_NEAR(p.y, c.topY + kHalf, 0.03f);
        EXPECT_GE(p.x, c.minX);
        EXPECT_LE(p.x, c.maxX);
        EXPECT_NEAR(box->GetLinearVelocity().Length(), 0, 0.01f);
    }
}

struct SlideCase {
    const char* name;
    std::vector<std::string> art;  // 200 columns
};

std::vector<std::string> floorArt(std::vector<std::string> rows, int from, int to,
                                  const std::vector<std::string>& patch) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (int x = from; x < to; ++x) rows[r][static_cast<size_t>(x)] = patch[r][0];
    return rows;
}

// A frictionless box sliding at 5 m/s must keep its height on every flat stretch and never
// slow down: a seam or a stray vertex in the surface would catch its corner.
TEST(TileOutlineBox2D, SlidingBoxMeetsNoSnags) {
    const std::string full(200, '#'), empty(200, '.');
    const std::vector<SlideCase> cases = {
        {"flat floor", {empty, empty, empty, full, full}},
        // Under the surface the floor is a tile thicker for two tiles and has a closed pocket:
        // corners and a second loop right below the surface must not disturb it.
        {"floor with a step two tiles wide underneath and a pocket",
         floorArt(floorArt({empty, empty, empty, full, full, empty}, 100, 102,
                           {".", ".", ".", "#", "#", "#"}),
                  140, 142, {".", ".", ".", "#", ".", "#"})},
        // A ledge: the floor drops by one tile at x = 100, the box falls and slides on.
        {"floor stepping down a tile",
         floorArt({empty, empty, full, full, full}, 100, 200, {".", ".", ".", "#", "#"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Grid g = gridFromArt(c.art);
        ChainWorld w(g);
        b2Body* box = w.addBox({5, static_cast<float>(g.height) + 1}, 0);
        w.run(1);
        box->SetLinearVelocity({5, 0});

        float minVx = 5, stretchStartY = 0;
        float maxDrift = 0;
        bool onStretch = false;
        int steps = 0;
        while (box->GetPosition().x < 195 && steps++ < 5000) {
            w.world.Step(kStep, 8, 3);
            const b2Vec2 p = box->GetPosition();
            minVx = std::min(minVx, box->GetLinearVelocity().x);
            // Flat stretches: clear of the ledge at x = 100 (and of the landing after it).
            const bool flat = (p.x > 10 && p.x < 99) || (p.x > 106 && p.x < 195);
            if (flat && !onStretch) stretchStartY = p.y;
            if (flat) maxDrift = std::max(maxDrift, std::abs(p.y - stretchStartY));
            onStretch = flat;
        }
        EXPECT_GE(box->GetPosition().x, 195) << "the box stopped";
        EXPECT_LT(maxDrift, 1e-3f);
        EXPECT_GT(minVx, 5 - 1e-3f);
    }
}

}  // namespace
}  // namespace engine
