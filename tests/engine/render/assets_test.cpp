// Loading textures and sprites from the content folder: PNG images, sprite files, sheets
// with "#name", the fields of components read from scene files, and clear errors.
#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/render/tilemap.h"
#include "render_test_support.h"

using namespace render_test;

namespace {

// Gives each test a small content folder and a runtime that loads from it. `content` must be
// declared before `t`, which takes its path, and `rt` refers into `t`.
struct AssetTest : ::testing::Test {
    testing_support::TempDir content;
    testing_support::TestRuntime t{content.path()};
    Runtime& rt = t.rt;

    void SetUp() override {
        std::string error;
        // A 4x2 image: red, green, blue, white on top; black below.
        auto img = texture(4, 2, {kRed, kGreen, kBlue, kWhite, kBlack, kBlack, kBlack, kBlack});
        std::filesystem::create_directories(content.path() / "sheets");
        ASSERT_TRUE(img->savePng(content.path() / "sheets" / "pix.png", error)) << error;
        // The texture path is relative to the sheet's own folder. "idle_0" takes its pivot and
        // scale from the sheet, while "idle_1" overrides both.
        content.write("sheets/player.json", R"({"format": 1, "texture": "pix.png",
            "pixelsPerUnit": 2, "pivot": [0.5, 0],
            "sprites": {"idle_0": {"rect": [0, 0, 2, 2]},
                        "idle_1": {"rect": [2, 0, 2, 1], "pivot": [0, 1], "pixelsPerUnit": 1}}})");
        // Also relative to the sprite file, so it climbs out of "sprites" and reaches the same
        // image as the sheet.
        content.write("sprites/door.json",
                      R"({"texture": "../sheets/pix.png", "rect": [1, 0, 1, 1]})");
        // Exists, but is of no supported kind, so the error must be about the kind of file and not
        // about a missing one.
        content.write("sprites/broken.txt", "x");
    }
    // Goes through the runtime's asset cache. A failed load gives null and puts the reason in
    // `error`.
    std::shared_ptr<Sprite> sprite(const std::string& path, std::string& error) {
        return rt.assets().get<Sprite>(path, error);
    }
};

TEST_F(AssetTest, APngIsASpriteOfTheWholeImage) {
    std::string error;
    auto s = sprite("sheets/pix.png", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->rect(), (PixelRect{0, 0, 4, 2}));
    // A bare image has no settings of its own, so this and the centred pivot are the defaults.
    EXPECT_FLOAT_EQ(s->pixelsPerUnit(), 16);
    EXPECT_EQ(s->pivot(), (Vec2{0.5f, 0.5f}));
    // Row 0 is the top of the image: the third colour given in SetUp is blue, and the last pixel
    // of the second row is black.
    EXPECT_EQ(s->texture()->pixel(2, 0), kBlue);
    EXPECT_EQ(s->texture()->pixel(3, 1), kBlack);
    // The same path gives the same sprite, and its texture is shared with the sheet.
    EXPECT_EQ(sprite("sheets/pix.png", error), s);
    // Compares pointers: an image loaded directly and through a sheet must be one Texture object,
    // not two equal copies.
    EXPECT_EQ(sprite("sheets/player.json#idle_0", error)->texture(), s->texture());
}

TEST_F(AssetTest, SheetsAndSpriteFilesGiveRectsPivotsAndScale) {
    std::string error;
    auto idle0 = sprite("sheets/player.json#idle_0", error);
    ASSERT_TRUE(idle0) << error;
    EXPECT_EQ(idle0->rect(), (PixelRect{0, 0, 2, 2}));
    EXPECT_FLOAT_EQ(idle0->pixelsPerUnit(), 2);  // from the sheet
    EXPECT_EQ(idle0->pivot(), (Vec2{0.5f, 0}));  // from the sheet
    EXPECT_EQ(idle0->sourcePath(), "sheets/player.json#idle_0");
    auto idle1 = sprite("sheets/player.json#idle_1", error);
    ASSERT_TRUE(idle1) << error;
    EXPECT_EQ(idle1->pivot(), (Vec2{0, 1}));
    EXPECT_FLOAT_EQ(idle1->pixelsPerUnit(), 1);
    // The size is the rect divided by the scale: 2x1 pixels at 1 pixel per unit are 2x1 units. At
    // the sheet's scale of 2 it would be 1x0.5.
    EXPECT_EQ(idle1->worldSize(), (Vec2{2, 1}));
    auto door = sprite("sprites/door.json", error);
    ASSERT_TRUE(door) << error;
    EXPECT_EQ(door->rect(), (PixelRect{1, 0, 1, 1}));
    // Pixels are addressed in the whole texture, not from the corner of the sprite's rect, so the
    // door's only pixel is at x 1.
    EXPECT_EQ(door->texture()->pixel(1, 0), kGreen);
}

TEST_F(AssetTest, BadSpritePathsAndFilesGiveOneClearError) {
    content.write("bad/syntax.json", "{\"texture\": \"a.png\",\n  oops}");
    // Starts at x 2 and is 4 wide, so it would end at 6 in an image only 4 wide.
    content.write("bad/outside.json", R"({"texture": "../sheets/pix.png", "rect": [2, 0, 4, 1]})");
    content.write("bad/ppu.json", R"({"texture": "../sheets/pix.png", "pixelsPerUnit": 0})");
    content.write("bad/notex.json", R"({"rect": [0, 0, 1, 1]})");
    content.write("bad/missingtex.json", R"({"texture": "nothere.png"})");
    content.write("bad/format.json", R"({"format": 7, "texture": "../sheets/pix.png"})");
    content.write("bad/notpng.png", "this is not an image");
    struct Case {
        const char* path;
        const char* message;
    };
    // The messages are fragments that must occur in the error. Some also fix the path shown: a
    // missing texture is named by its resolved path, "bad/nothere.png", after the sprite file that
    // asked for it.
    const Case cases[] = {
        {"sprites/none.png", "sprites/none.png: cannot open the image file"},
        {"bad/notpng.png", "bad/notpng.png: not a readable image"},
        {"sprites/broken.txt", "a sprite is a .png image, a .json sprite file"},
        {"bad/syntax.json", "bad/syntax.json"},
        {"bad/outside.json",
         "bad/outside.json: rect [2,0,4,1] does not lie inside the texture (4x2)"},
        {"bad/ppu.json", "\"pixelsPerUnit\" must be a number above 0, got 0"},
        {"bad/notex.json", "bad/notex.json: \"texture\" must name the image"},
        {"bad/missingtex.json", "bad/missingtex.json: texture: bad/nothere.png: cannot open"},
        {"bad/format.json", "unsupported \"format\" 7"},
        {"sheets/player.json",
         "this is a sprite sheet; name one of its sprites as \"sheets/player.json#NAME\""},
        {"sheets/player.json#run_9",
         "sheets/player.json: no sprite \"run_9\" in this sheet (it has: idle_0, idle_1)"},
        {"../outside.png", "leaves the content folder"},
    };
    for (const Case& c : cases) {
        // Fresh for every case, so a message left by the one before cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(sprite(c.path, error)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
    }
}

TEST_F(AssetTest, SceneFilesSetSpriteAndTextureFieldsFromPaths) {
    // The mask 4294967039 is all 32 bits set (4294967295) less 256, so only bit 8 is off. It does
    // not fit a signed 32-bit integer and has to be read as unsigned. The Light2D has no checks of
    // its own below, but the scene loads only if its fields are accepted.
    content.write("scenes/Test.json", R"({"format": 1, "name": "Test", "objects": [
        {"name": "Hero", "layer": 3, "components": [
            {"type": "SpriteRenderer", "sprite": "sheets/player.json#idle_1",
             "color": [1, 1, 1, 0.5], "sortingOrder": 4, "flipX": true}]},
        {"name": "Ground", "components": [
            {"type": "Tilemap", "width": 2, "height": 1, "tiles": [1, 0],
             "tileset": "sheets/pix.png", "tileWidth": 1, "tileHeight": 1}]},
        {"name": "Cam", "components": [
            {"type": "Camera", "orthographicSize": 3, "viewport": [0, 0, 0.5, 1],
             "cullingMask": 4294967039, "depth": 10}]},
        {"name": "Lights", "components": [
            {"type": "Light2D", "lightType": "Point"}]}]})");
    // The scene is asked for by its bare name, which leads to "scenes/Test.json".
    ASSERT_TRUE(rt.scenes().loadNow("Test"));
    auto* sr = rt.find("Hero")->getComponent<SpriteRenderer>();
    ASSERT_TRUE(sr && sr->sprite());
    EXPECT_EQ(sr->sprite()->rect(), (PixelRect{2, 0, 2, 1}));
    EXPECT_EQ(sr->sortingOrder, 4);
    EXPECT_TRUE(sr->flipX());
    auto* map = rt.find("Ground")->getComponent<Tilemap>();
    ASSERT_TRUE(map && map->tileset);
    EXPECT_TRUE(map->hasTile(0, 0));
    auto* cam = rt.find("Cam")->getComponent<Camera>();
    // Layer 8 is the one bit missing from the mask; layer 7 shows that its neighbour was not lost
    // with it.
    EXPECT_FALSE(cam->drawsLayer(8));
    EXPECT_TRUE(cam->drawsLayer(7));
    EXPECT_EQ(cam->viewport, (ScreenRect{0, 0, 0.5f, 1}));
    // The field writes back as the path it came from.
    const FieldInfo* f = sr->type()->field("sprite");
    // Saving a scene depends on this: the field holds a loaded sprite, yet must give back the path
    // with its "#name" part.
    ASSERT_TRUE(f);
    EXPECT_EQ(f->write(*sr), "sheets/player.json#idle_1");
}

TEST_F(AssetTest, ABadSpriteFieldFailsTheLoadNamingTheField) {
    content.write("scenes/Bad.json", R"({"format": 1, "name": "Bad", "objects": [
        {"name": "Hero", "components": [
            {"type": "SpriteRenderer", "sprite": "sheets/player.json#nope"}]}]})");
    // Must exist before the load, since the reason for the failure is read from the log.
    LogCapture log;
    EXPECT_FALSE(rt.scenes().loadNow("Bad"));
    bool named = false;
    // The field, the reason and the object must all stand in the same line; spread over several
    // lines they would not count.
    for (auto& line : log.lines())
        named |= line.text.find("sprite") != std::string::npos &&
                 line.text.find("no sprite \"nope\"") != std::string::npos &&
                 line.text.find("Hero") != std::string::npos;
    EXPECT_TRUE(named) << (log.lines().empty() ? "" : log.lines().back().text);
}

TEST_F(AssetTest, UnusedAssetsAreFreed) {
    std::string error;
    // Watches the texture without keeping it alive; a shared pointer here would stop it from ever
    // being freed.
    std::weak_ptr<Texture> tex;
    {
        // The block drops the test's own hold on the sprite, so that afterwards only the cache can
        // be keeping the texture.
        auto s = sprite("sprites/door.json", error);
        ASSERT_TRUE(s) << error;
        tex = s->texture();
    }
    EXPECT_FALSE(tex.expired());  // the cache still holds it
    rt.assets().releaseUnused();
    rt.assets().releaseUnused();  // the sprite first, then the texture it held
    EXPECT_TRUE(tex.expired());
}

}  // namespace
