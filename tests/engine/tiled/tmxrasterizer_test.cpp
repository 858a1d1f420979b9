// Renders the fixture map with Tiled's own tmxrasterizer and checks that what Tiled draws is what
// our reader understood: the tiles, their flips and where tile objects sit.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/tiled/loader.h"

// POSIX leaves this declaration to the program. run() reads it because posix_spawn takes a whole
// environment, not a list of changes.
extern char** environ;

namespace engine::tiled {
namespace {

// Image pixels per map pixel. It is passed to the tool and also used to check the image size and
// to find samples, so all three agree.
constexpr int kScale = 4;

// Returns the first executable match as a full path, which run() needs because posix_spawn does
// not search PATH itself.
std::optional<std::string> findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // For "/a:/b" (size 5), start goes 0, 3, 6 and the loop ends. A last entry has no colon after
    // it, so min() turns npos into the size.
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        // An empty entry, as in "/a::/b", is skipped; it would otherwise look for the program in
        // the root directory.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// Runs a program without a shell; returns its exit status, or -1 if it could not run.
int run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Names are compared up to and including the '=', so "HOME=" does not replace "HOMEPAGE=".
        // Each extra must therefore contain an '='.
        for (const auto& extra : extraEnv)
            replaced |= entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // These arrays only borrow the characters of args and env, so env must be complete before this
    // point and unchanged until the spawn. Both arrays must end in a null pointer.
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A program killed by a signal has no exit status, so it counts as -1 too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The channels are ints so that a failed comparison prints numbers, not characters.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// The fixture tileset: red, green, blue, and a tile whose left half is yellow, right magenta.
Rgba tileColour(int localId, float fx, uint8_t flips) {
    // A flip mirrors the sample: 0.25 becomes 0.75, so the left half shows magenta. A vertical
    // flip would change no colour here and is not looked at.
    if (flips & FlipHorizontal) fx = 1 - fx;
    switch (localId) {
        case 0:
            return {255, 0, 0, 255};
        case 1:
            return {0, 255, 0, 255};
        case 2:
            return {0, 0, 255, 255};
        default:
            return fx < 0.5f ? Rgba{255, 255, 0, 255} : Rgba{255, 0, 255, 255};
    }
}

// What the parsed map says is drawn at a pixel of the map (unscaled): the topmost tile object
// covering it, else the ground tile, else nothing.
Rgba expectedAt(const Map& map, float px, float py) {
    const Vec2 world = toWorld(map, {px, py});
    for (const Object& object : findLayer(map, "Elements")->objects) {
        const WorldRect box = objectWorldRect(map, object);
        const Vec2 lo = box.centre - box.size * 0.5f;
        // The box is half open: its low edges belong to it and its high edges do not, so a point
        // on the border of two adjoining boxes falls in one of them.
        if (world.x < lo.x || world.y < lo.y || world.x >= lo.x + box.size.x ||
            world.y >= lo.y + box.size.y)
            continue;
        // Local ids count from the tileset's first gid: gid 3 with firstGid 1 is local tile 2,
        // blue.
        const int localId = static_cast<int>(object.gid) - tilesetForGid(map, object.gid)->firstGid;
        return tileColour(localId, (world.x - lo.x) / box.size.x, object.flips);
    }
    const Layer* ground = findLayer(map, "SceneMaps/Ground");
    const int col = static_cast<int>(px) / map.tileWidth,
              row = static_cast<int>(py) / map.tileHeight;
    const uint32_t gid = ground->gidAt(col, row);
    // Gid 0 is an empty cell and belongs to no tileset, so it must return before the lookup below.
    if (gid == 0) return {0, 0, 0, 0};
    // Flips are kept apart from the gids, one entry per cell, row by row.
    const uint8_t flips = ground->flips[static_cast<size_t>(row * ground->width + col)];
    const float fx =
        (px - static_cast<float>(col * map.tileWidth)) / static_cast<float>(map.tileWidth);
    return tileColour(static_cast<int>(gid) - tilesetForGid(map, gid)->firstGid, fx, flips);
}

TEST(TiledRasterizer, DrawsTheFixtureMapAsWeReadIt) {
    const auto tool = findOnPath("tmxrasterizer");
    if (!tool) GTEST_SKIP() << "tmxrasterizer is not installed (Debian package \"tiled\")";

    const std::string mapPath = std::string(RESOLUTE_FIXTURES) + "/tiled/level.tmj";
    std::string error;
    const auto map = loadMap(mapPath, error);
    ASSERT_TRUE(map) << error;

    char dirTemplate[] = "/tmp/resolute-tmxrasterizer-XXXXXX";  // mkdtemp makes it mode 700
    ASSERT_NE(mkdtemp(dirTemplate), nullptr) << std::strerror(errno);
    const std::string dir = dirTemplate;
    const std::string out = dir + "/map.png";
    // Smoothing would blend neighbouring colours and break the exact comparison. "Markers" is
    // hidden because expectedAt() knows only the objects and the ground. The offscreen platform
    // lets Qt run without a display.
    const int status = run({*tool, "--no-smoothing", "-s", std::to_string(kScale), "--hide-layer",
                            "Markers", mapPath, out},
                           {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + dir});
    int w = 0, h = 0, channels = 0;
    // The 4 asks for RGBA whatever the file holds, so the stride below is fixed.
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        status == 0 ? stbi_load(out.c_str(), &w, &h, &channels, 4) : nullptr, &stbi_image_free);
    // Removed before the assertions, since a failing ASSERT leaves the test at once. The pixels
    // are already in memory.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(status, 0) << "tmxrasterizer failed";
    ASSERT_TRUE(pixels) << "tmxrasterizer wrote no readable PNG";
    // The sampling below indexes the buffer by these dimensions, so a wrong size must stop the
    // test here.
    ASSERT_EQ(w, map->width * map->tileWidth * kScale);
    ASSERT_EQ(h, map->height * map->tileHeight * kScale);

    // Sample each cell at a quarter and three quarters across, so flips show.
    for (int row = 0; row < map->height; ++row) {
        for (int col = 0; col < map->width; ++col) {
            for (float fx : {0.25f, 0.75f}) {
                // With 16-pixel tiles, column 1 at 0.25 gives px 20, which is image column 80 at
                // scale 4.
                const float px =
                    (static_cast<float>(col) + fx) * static_cast<float>(map->tileWidth);
                const float py =
                    (static_cast<float>(row) + 0.5f) * static_cast<float>(map->tileHeight);
                const unsigned char* p =
                    pixels.get() +
                    (static_cast<int>(py * kScale) * w + static_cast<int>(px * kScale)) * 4;
                Rgba drawn{p[0], p[1], p[2], p[3]};
                // A fully transparent pixel may still carry colour values; clearing them lets it
                // equal the empty result of expectedAt().
                if (drawn.a == 0) drawn = {0, 0, 0, 0};
                EXPECT_EQ(drawn, expectedAt(*map, px, py))
                    << "cell (" << col << ", " << row << ") at " << fx;
            }
        }
    }
}

}  // namespace
}  // namespace engine::tiled
