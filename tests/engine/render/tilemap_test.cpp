// Tilemaps: the cell layout shared with the physics module, drawing through cached chunks,
// rebuilding after a change, culling to the view, flips, fades and bad data.
#include "engine/render/tilemap.h"

#include "engine/core/log.h"
#include "render_test_support.h"

using namespace render_test;

namespace {

// A tileset of three 2x2 tiles in a row: red, green, and one with a distinct corner.
std::shared_ptr<Texture> tileset() {
    const Argb R = kRed, G = kGreen, W = kWhite, B = kBlue;
    return texture(6, 2,
                   {R, R, G, G, W, B,  //
                    R, R, G, G, B, B});
}

struct TilemapTest : RenderTest {
    Tilemap* map = nullptr;
    void SetUp() override {
        RenderTest::SetUp();
        addCamera({0, 0}, 2);
        GameObject* o = rt.createObject("Ground");
        map = o->addComponent<Tilemap>();
        map->tileset = tileset();
        map->tileWidth = map->tileHeight = 2;
        // Placed so that cell (0, 0) has its lower-left corner at world (-2, -1).
        map->origin = {-2, -1};
    }
    // Screen pixel at the centre of a cell of a map placed as in SetUp.
    Argb cellPixel(int x, int y) { return px(64 + (x - 2) * 16 + 8, 32 - (y - 1) * 16 - 8); }
    void fill(int w, int h, int id) { map->assign(w, h, std::vector<int>(std::size_t(w) * h, id)); }
};

TEST_F(TilemapTest, TilesAreListedFromTheTopRowAndCountedFromTheBottom) {
    map->assign(3, 2,
                {1, 0, 2,    //  top row    (y = 1)
                 0, 1, 0});  // bottom row (y = 0)
    EXPECT_EQ(map->width(), 3);
    EXPECT_EQ(map->height(), 2);
    EXPECT_EQ(map->tileAt(0, 1), 1);
    EXPECT_EQ(map->tileAt(2, 1), 2);
    EXPECT_EQ(map->tileAt(1, 0), 1);
    EXPECT_FALSE(map->hasTile(0, 0));
    EXPECT_FALSE(map->hasTile(-1, 0));
    EXPECT_FALSE(map->hasTile(3, 1));
    EXPECT_EQ(map->tileAt(0, 2), 0);
    const Vec2 corner = map->cellToWorld(1, 1);
    EXPECT_EQ(corner, (Vec2{-1, 0}));
    int cx = 0, cy = 0;
    map->worldToCell({-0.5f, 0.5f}, cx, cy);
    EXPECT_EQ(cx, 1);
    EXPECT_EQ(cy, 1);

    frame();
    EXPECT_EQ(cellPixel(0, 1), kRed);
    EXPECT_EQ(cellPixel(2, 1), kGreen);
    EXPECT_EQ(cellPixel(1, 0), kRed);
    EXPECT_EQ(cellPixel(0, 0), kBlack);
    EXPECT_EQ(cellPixel(1, 1), kBlack);
}

TEST_F(TilemapTest, SetTileRebuildsOnlyThatChunkOnTheNextFrame) {
    fill(3, 2, 1);
    frame();
    EXPECT_EQ(renderer->stats().chunksBuilt, 1);
    frame();
    EXPECT_EQ(renderer->stats().chunksBuilt, 0);  // drawn from the cache
    EXPECT_EQ(renderer->stats().chunksDrawn, 1);

    const auto before = map->changeCount();
    EXPECT_TRUE(map->setTile(0, 0, 2));
    EXPECT_GT(map->changeCount(), before);
    frame();
    EXPECT_EQ(renderer->stats().chunksBuilt, 1);
    EXPECT_EQ(cellPixel(0, 0), kGreen);
    EXPECT_EQ(cellPixel(1, 0), kRed);

    EXPECT_TRUE(map->setTile(1, 0, 0));
    frame();
    EXPECT_EQ(cellPixel(1, 0), kBlack);
    EXPECT_FALSE(map->setTile(5, 0, 1));
}

TEST_F(TilemapTest, DirectWritesShowAfterMarkChanged) {
    fill(3, 2, 1);
    frame();
    map->tiles[0] = 2;  // cell (0, 1)
    map->markChanged();
    frame();
    EXPECT_EQ(cellPixel(0, 1), kGreen);
}

TEST_F(TilemapTest, OnlyChunksInViewAreDrawnWhateverTheMapSize) {
    // The camera sees 8 x 4 units around the corner where four chunks meet, on maps of
    // 400 x 60 and 1600 x 240 cells.
    map->origin = {-32, -32};
    for (Vec2 size : {Vec2{400, 60}, Vec2{1600, 240}}) {
        SCOPED_TRACE(size.x);
        fill(int(size.x), int(size.y), 1);
        frame();
        EXPECT_EQ(renderer->stats().chunksDrawn, 4);
        EXPECT_EQ(renderer->stats().chunksBuilt, 4);
        EXPECT_EQ(map->cachedChunks(), 4);
        EXPECT_EQ(px(0, 0), kRed);
        EXPECT_EQ(px(127, 63), kRed);
    }
    // Moving along builds the chunks that come into view and keeps the cache bounded.
    Transform& cam = rt.find("Camera")->transform;
    for (int x = 0; x < 1500; x += 4) {
        cam.setLocalPosition({float(x), 0, -10});
        frame();
        ASSERT_LE(renderer->stats().chunksDrawn, 4);
        ASSERT_LE(map->cachedChunks(), Tilemap::kMaxCachedChunks);
    }

    // Looking away from the map draws no chunk at all.
    rt.find("Camera")->transform.setLocalPosition({5000, 0, -10});
    frame();
    EXPECT_EQ(renderer->stats().chunksDrawn, 0);
    EXPECT_EQ(renderer->stats().renderables, 0);
}

TEST_F(TilemapTest, ChunksMeetWithoutSeams) {
    // 64 x 64 cells make four chunks meeting at world (0, 0): the screen centre.
    map->origin = {-32, -32};
    map->cellSize = {0.3f, 0.3f};  // edges off the pixel grid
    fill(64, 64, 1);
    for (float x : {0.0f, 0.013f, -0.21f, 0.5f}) {
        map->origin = {-32 * 0.3f + x, -32 * 0.3f + x};
        frame();
        EXPECT_EQ(renderer->stats().chunksDrawn, 4);
        for (int sx = 0; sx < kWidth; ++sx) ASSERT_EQ(px(sx, 32), kRed) << "column " << sx;
        for (int sy = 0; sy < kHeight; ++sy) ASSERT_EQ(px(64, sy), kRed) << "row " << sy;
    }
}

TEST_F(TilemapTest, FlipBitsMirrorAndTurnTiles) {
    // Tile 3 has its white texel at the top-left; each flip moves it to another corner.
    struct Case {
        int flips;
        int qx, qy;  // the quarter of the cell (0 left/top, 1 right/bottom) that turns white
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 0}, {5, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flips);
        map->assign(1, 1, {3}, {c.flips});
        frame();
        // Cell (0, 0) covers pixels 32..47 x 32..47; each texel is 8 x 8.
        EXPECT_EQ(px(32 + c.qx * 8 + 4, 32 + c.qy * 8 + 4), kWhite);
        EXPECT_EQ(px(32 + (1 - c.qx) * 8 + 4, 32 + (1 - c.qy) * 8 + 4), kBlue);
    }
}

TEST_F(TilemapTest, ColourFadesTheWholeMapWithoutRebuilding) {
    fill(3, 2, 1);
    frame();
    const struct {
        float alpha;
        int red;
    } cases[] = {{-1.8e-7f, 0}, {0.5f, 128}, {1.0000001f, 255}};
    for (auto c : cases) {
        map->color = {1, 1, 1, c.alpha};
        frame();
        EXPECT_NEAR(argbR(cellPixel(0, 0)), c.red, 1) << c.alpha;
        EXPECT_EQ(renderer->stats().chunksBuilt, 0);
    }
}

TEST_F(TilemapTest, BadDataIsReportedAndDrawnAsFarAsItGoes) {
    LogCapture log;
    GameObject* o = rt.createObject("Broken");
    auto* bad = o->addComponent<Tilemap>();
    bad->gridWidth = 2;
    bad->gridHeight = 2;
    bad->tiles = {1, 1, 1};
    bad->markChanged();
    EXPECT_TRUE(log.contains("Tilemap on \"Broken\": \"tiles\" has 3 entries, expected 2 x 2 = 4",
                             LogLevel::Error));
    EXPECT_EQ(bad->tiles.size(), 4u);
    EXPECT_EQ(bad->tileAt(1, 0), 0);

    map->assign(2, 1, {1, 99});  // 99 is not in the tileset
    frame();
    EXPECT_TRUE(log.contains("tile id 99 at cell (1, 0) is not in the tileset", LogLevel::Warning));
    EXPECT_EQ(cellPixel(0, 0), kRed);
    EXPECT_EQ(cellPixel(1, 0), kBlack);
}

}  // namespace
