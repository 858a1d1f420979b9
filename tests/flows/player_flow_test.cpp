// Pix played by the built game, headless, on the flows fixture level "FloorLevel" (the shipped
// furniture and player on a flat floor): the run speed and the jump heights that follow from
// the shipped tuning, and the on-screen keys of a touch screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flows/flow_run.h"
#include "support/test_runtime.h"

namespace {

namespace fs = std::filesystem;
using flow_run::kFixture;

/// The numbers of the shipped tuning that decide how Pix runs and jumps.
struct Tuning {
    float movementVelocity = 0, jumpVelocity = 0, gravity = 0, gravityScale = 0;
    /// The top of a jump that is held to its end: v^2 / (2 g s).
    float jumpHeight() const { return jumpVelocity * jumpVelocity / (2 * gravity * gravityScale); }
};

Tuning shippedTuning() {
    Tuning t;
    const auto pix = flow_run::contentJson("data/player/Pix.json");
    t.movementVelocity = pix.value("movementVelocity", 0.0f);
    t.jumpVelocity = pix.value("jumpVelocity", 0.0f);
    const auto physics = flow_run::contentJson("settings/physics.json");
    if (physics.contains("gravity")) t.gravity = std::fabs(physics["gravity"][1].get<float>());
    // The player prefab's rigid body, on the child "Player".
    const auto prefab = flow_run::contentJson("prefabs/player.json");
    for (const auto& child : prefab["object"]["children"])
        if (child.value("name", "") == "Player")
            for (const auto& c : child["components"])
                if (c.value("type", "") == "RigidBody2D")
                    t.gravityScale = c.value("gravityScale", 1.0f);
    return t;
}

/// Runs FloorLevel with a replay and frame lines; extra arguments follow.
std::vector<nlohmann::json> play(const testing_support::TempDir& dir, const std::string& name,
                                 const std::string& replay, int frames,
                                 std::vector<std::string> extra = {}) {
    const fs::path replayFile = dir.write(name + ".replay", replay);
    const fs::path trace = dir.path() / (name + ".jsonl");
    auto args = flow_run::headless(
        "FloorLevel", frames, dir.path() / (name + "-save"),
        {"--replay", replayFile.string(), "--trace", trace.string(), "--trace-frames"});
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = flow_run::runGame(args, dir.path() / (name + ".txt"));
    EXPECT_EQ(run.status, 0) << run.log;
    auto events = flow_run::readTrace(trace);
    const auto problems = flow_run::problems(events);
    EXPECT_TRUE(problems.empty()) << problems.front();
    return events;
}

/// The highest the player got in frames [from, to), above where it stood at frame from - 1.
float rise(const std::vector<flow_run::Frame>& f, int from, int to) {
    float top = f[from - 1].y;
    for (int i = from; i < to; ++i) top = std::max(top, f[i].y);
    return top - f[from - 1].y;
}

// Run right for a second, stop, make a jump held for a second, land, then tap jump (released
// two frames after the press).
constexpr int kRunFrom = 20, kRunTo = 80;
struct Jump {
    const char* name;
    int down, up;
};
constexpr Jump kHeld{"held", 100, 160};
constexpr Jump kTapped{"tapped", 220, 222};
constexpr int kFloorFrames = 290;

TEST(PlayerFlow, PixRunsAtTheTunedSpeedAndAHeldJumpReachesTheTunedHeightATapFarLess) {
    const Tuning tuning = shippedTuning();
    ASSERT_GT(tuning.movementVelocity, 0);
    ASSERT_GT(tuning.jumpVelocity, 0);
    ASSERT_GT(tuning.gravity, 0);
    ASSERT_GT(tuning.gravityScale, 0);

    testing_support::TempDir dir;
    std::string replay =
        std::to_string(kRunFrom) + " move 1 0\n" + std::to_string(kRunTo) + " move 0 0\n";
    for (const Jump& j : {kHeld, kTapped})
        replay += std::to_string(j.down) + " jump down\n" + std::to_string(j.up) + " jump up\n";
    const auto events =
        play(dir, "floor", replay, kFloorFrames, {"--width", "480", "--height", "270"});
    const auto f = flow_run::frames(events);
    ASSERT_EQ(static_cast<int>(f.size()), kFloorFrames);

    // Running is a constant speed from the first frame on, and covers that speed in a second
    // (to within one physics step).
    for (int i = kRunFrom + 1; i < kRunTo; ++i)
        ASSERT_FLOAT_EQ(f[i].vx, tuning.movementVelocity) << "frame " << i;
    EXPECT_NEAR(f[kRunTo].x - f[kRunFrom].x, tuning.movementVelocity * (kRunTo - kRunFrom) / 60.0f,
                tuning.movementVelocity * 0.02f);
    EXPECT_FLOAT_EQ(f[kRunTo].vx, 0) << "Pix stops when the direction is let go";

    // Both jumps start from the floor, at rest.
    const float floorY = f[kHeld.down - 1].y;
    for (const Jump& j : {kHeld, kTapped}) {
        EXPECT_FLOAT_EQ(f[j.down - 1].y, floorY) << j.name;
        EXPECT_FLOAT_EQ(f[j.down - 1].vy, 0) << j.name;
        EXPECT_FLOAT_EQ(f[j.down].vy, tuning.jumpVelocity) << j.name << " jump starts at once";
    }
    const float held = rise(f, kHeld.down, kTapped.down);
    const float tapped = rise(f, kTapped.down, kFloorFrames);
    EXPECT_NEAR(held, tuning.jumpHeight(), 1.0f) << "a held jump reaches v^2/(2g) within a tile";
    EXPECT_LT(tapped, held / 2) << "letting go early cuts the rise";
    EXPECT_GT(tapped, 0.25f) << "a tap is still a hop";
    EXPECT_NEAR(f[kFloorFrames - 1].y, floorY, 0.01f) << "Pix is back on the floor";
}

/// A key's rectangle on the screen, in window pixels (y down), from the prefab's layout.
struct Rect {
    std::string name;
    float left = 0, top = 0, right = 0, bottom = 0;
    std::string picture;  // the content path of the key's image, if it has one
    float cx() const { return (left + right) / 2; }
    float cy() const { return (top + bottom) / 2; }
    bool contains(float x, float y, float margin) const {
        return x >= left - margin && x < right + margin && y >= top - margin && y < bottom + margin;
    }
};

constexpr int kScreenW = 1920, kScreenH = 1080;

/// The on-screen keys of content/prefabs/mobile_controls.json laid out on a 1920x1080 screen:
/// their canvas covers the screen, so each key's parent is the whole screen.
std::vector<Rect> onScreenKeys() {
    std::vector<Rect> keys;
    const auto prefab = flow_run::contentJson("prefabs/mobile_controls.json");
    if (!prefab.is_object()) return keys;
    float scale = 1;  // canvas units to pixels; the screen has the reference's shape
    for (const auto& c : prefab["object"]["components"])
        if (c.value("type", "") == "Canvas" && c.contains("referenceResolution"))
            scale = kScreenW / c["referenceResolution"][0].get<float>();
    const float w = kScreenW / scale, h = kScreenH / scale;
    for (const auto& child : prefab["object"]["children"]) {
        const nlohmann::json* rect = nullptr;
        bool key = false;
        std::string picture;
        for (const auto& c : child["components"]) {
            if (c.value("type", "") == "RectTransform") rect = &c;
            if (c.value("type", "") == "Image") picture = c.value("sprite", "");
            key |= c.value("type", "") == "OnScreenButton";
        }
        if (!key || !rect) continue;
        auto pair = [&](const char* field, float x, float y) {
            const auto& v = rect->contains(field) ? (*rect)[field] : nlohmann::json::array({x, y});
            return std::array<float, 2>{v[0].get<float>(), v[1].get<float>()};
        };
        const auto amin = pair("anchorMin", 0.5f, 0.5f), amax = pair("anchorMax", 0.5f, 0.5f);
        const auto pivot = pair("pivot", 0.5f, 0.5f), pos = pair("anchoredPosition", 0, 0);
        const auto delta = pair("sizeDelta", 100, 100);
        const float sizeX = w * (amax[0] - amin[0]) + delta[0];
        const float sizeY = h * (amax[1] - amin[1]) + delta[1];
        const float px = w * (amin[0] + pivot[0] * (amax[0] - amin[0])) + pos[0];
        const float py = h * (amin[1] + pivot[1] * (amax[1] - amin[1])) + pos[1];
        // Canvas units from the bottom-left to window pixels from the top-left.
        const float left = px - pivot[0] * sizeX, bottom = py - pivot[1] * sizeY;
        keys.push_back({child.value("name", ""), left * scale, (h - bottom - sizeY) * scale,
                        (left + sizeX) * scale, (h - bottom) * scale, picture});
    }
    return keys;
}

TEST(PlayerFlow, WithTouchTheOnScreenKeysShowAndTheRightAndJumpKeysMoveAndLiftPix) {
    const auto keys = onScreenKeys();
    auto key = [&](const std::string& name) {
        auto it =
            std::find_if(keys.begin(), keys.end(), [&](const Rect& r) { return r.name == name; });
        return it == keys.end() ? Rect{} : *it;
    };
    const Rect right = key("Right"), jump = key("Jump");
    ASSERT_FALSE(right.name.empty()) << "mobile_controls.json has a key \"Right\"";
    ASSERT_FALSE(jump.name.empty()) << "mobile_controls.json has a key \"Jump\"";

    // Hold the right key for a second, then hold the jump key for a second.
    constexpr int kShot = 20, kRightDown = 30, kRightUp = 90, kJumpDown = 120, kJumpUp = 180;
    constexpr int kFrames = 240;
    auto press = [](int down, int up, const Rect& r) {
        const std::string at = std::to_string(static_cast<int>(r.cx())) + " " +
                               std::to_string(static_cast<int>(r.cy()));
        return std::to_string(down) + " pointer down " + at + "\n" + std::to_string(up) +
               " pointer up " + at + "\n";
    };
    const std::string replay = press(kRightDown, kRightUp, right) + press(kJumpDown, kJumpUp, jump);

    testing_support::TempDir dir;
    auto run = [&](const std::string& name, bool touch) {
        std::vector<std::string> extra = {
            "--width",      std::to_string(kScreenW),
            "--height",     std::to_string(kScreenH),
            "--screenshot", (dir.path() / (name + ".png")).string() + "@" + std::to_string(kShot)};
        if (touch) extra.push_back("--touch");
        return flow_run::frames(play(dir, name, replay, kFrames, extra));
    };
    const auto touch = run("touch", true);
    const auto desk = run("desktop", false);
    ASSERT_EQ(static_cast<int>(touch.size()), kFrames);
    ASSERT_EQ(static_cast<int>(desk.size()), kFrames);

    // The keys show where the layout puts them, in the strip along the bottom that a touch
    // screen keeps for them (the world is drawn above it): inside each key's rectangle the
    // picture changes, in a band just around it (away from the other keys) the strip's own
    // black shows. Other touch-only controls may show elsewhere.
    const auto withKeys = flow_run::loadShot(dir.path() / "touch.png");
    const auto without = flow_run::loadShot(dir.path() / "desktop.png");
    ASSERT_TRUE(withKeys) << withKeys.error;
    ASSERT_TRUE(without) << without.error;
    ASSERT_EQ(withKeys.texture->width(), kScreenW);
    ASSERT_EQ(withKeys.texture->height(), kScreenH);
    constexpr float kBand = 12;                // the band's width; the keys stand 30 pixels apart
    const std::array<int, 3> kStrip{0, 0, 0};  // what shows behind the keys on a touch screen
    // A key's own picture, stretched over its rectangle: where it is clear, or where it has the
    // colour of the strip behind it, the key shows without changing the picture.
    std::vector<flow_run::Shot> pictures;
    for (const Rect& r : keys)
        pictures.push_back(r.picture.empty() ? flow_run::Shot{}
                                             : flow_run::loadShot(kFixture / r.picture));
    auto showsPicture = [&](std::size_t k, int x, int y) {
        const flow_run::Shot& p = pictures[k];
        if (!p) return false;
        const Rect& r = keys[k];
        const int tx =
            static_cast<int>((x + 0.5f - r.left) * p.texture->width() / (r.right - r.left));
        const int ty =
            static_cast<int>((y + 0.5f - r.top) * p.texture->height() / (r.bottom - r.top));
        if (tx < 0 || ty < 0 || tx >= p.texture->width() || ty >= p.texture->height()) return false;
        if (engine::argbA(p.texture->pixel(tx, ty)) == 0)
            return flow_run::channelDistance(withKeys.rgb(x, y), kStrip) <= 10;
        return flow_run::channelDistance(withKeys.rgb(x, y), p.rgb(tx, ty)) <= 10;
    };
    std::vector<int> inside(keys.size(), 0), changed(keys.size(), 0);
    std::vector<int> around(keys.size(), 0), changedAround(keys.size(), 0);
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const bool differs =
                flow_run::channelDistance(withKeys.rgb(x, y), without.rgb(x, y)) > 10;
            // One pixel of slack for the edges' rounding.
            bool onAKey = false;
            for (const Rect& r : keys) onAKey |= r.contains(px, py, 1);
            for (std::size_t k = 0; k < keys.size(); ++k) {
                if (keys[k].contains(px, py, -1)) {
                    ++inside[k];
                    changed[k] += differs || showsPicture(k, x, y);
                } else if (!onAKey && keys[k].contains(px, py, kBand)) {
                    ++around[k];
                    changedAround[k] += flow_run::channelDistance(withKeys.rgb(x, y), kStrip) > 10;
                }
            }
        }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        ASSERT_GT(inside[k], 0) << keys[k].name << " lies on the screen";
        EXPECT_GT(changed[k], inside[k] * 9 / 10) << keys[k].name << " shows with --touch";
        EXPECT_TRUE(keys[k].picture.empty() || pictures[k]) << pictures[k].error;
        EXPECT_GT(around[k], 0) << keys[k].name;
        EXPECT_EQ(changedAround[k], 0) << keys[k].name << " reaches past its rectangle";
    }

    // Holding the right key runs Pix right at full speed from the next physics step on; the
    // jump key makes it jump at once.
    const Tuning tuning = shippedTuning();
    EXPECT_FLOAT_EQ(touch[kRightDown + 1].vx, tuning.movementVelocity);
    EXPECT_NEAR(touch[kRightUp].x - touch[kRightDown - 1].x,
                tuning.movementVelocity * (kRightUp - kRightDown) / 60.0f,
                tuning.movementVelocity * 0.04f);
    EXPECT_FLOAT_EQ(touch[kRightUp].vx, 0) << "letting go of the key stops Pix";
    EXPECT_FLOAT_EQ(touch[kJumpDown].vy, tuning.jumpVelocity);
    EXPECT_NEAR(rise(touch, kJumpDown, kFrames), tuning.jumpHeight(), 1.0f);
    EXPECT_FLOAT_EQ(touch[kJumpDown].x, touch[kRightUp].x) << "the jump goes straight up";

    // Without a touch screen the keys are hidden and the same presses do nothing.
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_FLOAT_EQ(desk[i].x, desk[0].x) << "frame " << i;
        ASSERT_LT(desk[i].y, desk[0].y + 0.05f) << "frame " << i;
    }
}

}  // namespace
