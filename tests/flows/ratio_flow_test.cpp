// The ratio core played by the built game, headless, on the flows fixture level "RatioLevel"
// (the shipped furniture, a flat floor, a ratio pickup of 8 five tiles to Pix's right):
// the pickup unlocks 8x for good and the selector steps up and down with its sounds and
// stems; a screenshot in the middle of a cross-fade shows the two ratio maps blended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "flows/flow_run.h"
#include "support/test_runtime.h"

namespace {

namespace fs = std::filesystem;
using flow_run::kFixture;

// A scale down before 8x is unlocked, a walk to the right into the pickup, then scale up and
// scale down again at rest.
constexpr const char* kReplay =
    "# the first step down comes while only 16x is open\n"
    "5 scaledown\n"
    "30 move 1 0\n"
    "80 move 0 0\n"
    "100 scaleup\n"
    "160 scaledown\n";
constexpr int kFrames = 200;

/// A trace event of the ratio story as short text ("ratio 16>8", "stem x16 muted", "sound 7",
/// "pref 8x=1"); empty for every other event.
std::string story(const nlohmann::json& e) {
    const std::string ev = e["ev"];
    if (ev == "ratio")
        return "ratio " + std::to_string(e["prev"].get<int>()) + ">" +
               std::to_string(e["cur"].get<int>());
    if (ev == "stem")
        return "stem " + e["name"].get<std::string>() + (e["muted"] ? " muted" : " audible");
    if (ev == "sound" && e["kind"] == "scene" && (e["key"] == "7" || e["key"] == "8"))
        return "sound " + e["key"].get<std::string>();
    if (ev == "pref" && e["key"] == "8x") return "pref 8x=" + std::to_string(e["value"].get<int>());
    return "";
}

struct Played {
    std::vector<std::string> story;
    std::vector<int> frameOf;  // the frame of each story line
    std::vector<flow_run::Frame> frames;
    std::vector<std::string> problems;
};

Played play(const testing_support::TempDir& dir, const fs::path& save, const std::string& name) {
    const fs::path replay = dir.write("ratio.replay", kReplay);
    const fs::path trace = dir.path() / (name + ".jsonl");
    // A small frame keeps the drawing cheap.
    const auto args = flow_run::headless("RatioLevel", kFrames, save,
                                         {"--replay", replay.string(), "--trace", trace.string(),
                                          "--trace-frames", "--width", "480", "--height", "270"});
    const auto run = flow_run::runGame(args, dir.path() / (name + ".txt"));
    EXPECT_EQ(run.status, 0) << run.log;
    Played p;
    const auto events = flow_run::readTrace(trace);
    for (const auto& e : events)
        if (std::string s = story(e); !s.empty()) {
            p.story.push_back(s);
            p.frameOf.push_back(e["f"].get<int>());
        }
    p.frames = flow_run::frames(events);
    p.problems = flow_run::problems(events);
    return p;
}

/// The pickup's centre in world units, from the fixture's map.
float pickupX() {
    const auto map = flow_run::contentJson("levels/ratio.tmj");
    for (const auto& layer : map["layers"])
        if (layer.contains("objects"))
            for (const auto& o : layer["objects"])
                if (o["type"] == "ResolutionRatio")
                    return o["x"].get<float>() / map["tilewidth"].get<float>();
    return -1;
}

TEST(RatioFlow, APickupUnlocksEightForGoodAndTheSelectorStepsBothWaysWithItsSoundsAndStems) {
    testing_support::TempDir dir;
    const fs::path save = dir.path() / "save";

    // First run on a fresh save: only 16x is open, so the early step down does nothing. The
    // pickup mutes x16 before anyone hears of 8x (its notification asks for the look at
    // once: 8>8), and plays "7", since the ratio went down. Scale up plays "7", scale down
    // "8", each after its notification; x16 follows every change before the notification.
    const Played first = play(dir, save, "first");
    EXPECT_TRUE(first.problems.empty()) << first.problems.front();
    EXPECT_EQ(first.story,
              (std::vector<std::string>{"ratio 16>16", "pref 8x=1", "stem x16 muted", "ratio 8>8",
                                        "sound 7", "stem x16 audible", "ratio 8>16", "sound 7",
                                        "stem x16 muted", "ratio 16>8", "sound 8"}));
    // The unlock came from walking into the pickup, well after the early step down.
    ASSERT_GE(first.story.size(), 4u);
    const int unlockAt = first.frameOf[3];
    ASSERT_GT(unlockAt, 30);
    ASSERT_LT(unlockAt, static_cast<int>(first.frames.size()));
    EXPECT_NEAR(first.frames[unlockAt].x, pickupX(), 1.0f) << "Pix touches the pickup";
    EXPECT_EQ(first.frames[unlockAt].ratio, 8);
    EXPECT_EQ(engine::PreferenceStore(save).getInt("8x", 0), 1) << "8x is saved for good";

    // Second run on the same save: the pickup is gone and 8x is open from the start, so the
    // first step down goes straight to 8 in the frame of its replay line.
    const Played second = play(dir, save, "second");
    EXPECT_TRUE(second.problems.empty()) << second.problems.front();
    EXPECT_EQ(second.story,
              (std::vector<std::string>{"ratio 16>16", "stem x16 muted", "ratio 16>8", "sound 8",
                                        "stem x16 audible", "ratio 8>16", "sound 7",
                                        "stem x16 muted", "ratio 16>8", "sound 8"}));
    ASSERT_GE(second.frameOf.size(), 3u);
    EXPECT_EQ(second.frameOf[2], 5);
}

// The camera shows 16.875 tiles from top to bottom: 16 pixels a tile at 270 pixels. It stays
// inside the level's bounds, so the bottom of the frame is the bottom of the map and the floor
// (two tiles deep) is the bottom 32 rows. Columns 160 to 464 (tiles 10 to 29) keep clear of
// Pix, who stands at tile 4.5.
constexpr int kFloorTop = 270 - 32, kFloorBottom = 270, kFloorLeft = 160, kFloorRight = 464;
constexpr int kChange = 120;  // the frame of the step from 16x down to 8x
// A cross-fade step takes 0.04 of alpha every 0.02 s: the first one in the frame of the
// change, then one every second frame. Twelve frames on, seven steps have been taken.
constexpr int kMidFade = kChange + 12;
constexpr float kIncomingAlpha = 7 * 0.04f;
// 25 steps, about 50 frames, end the fade; the old map goes at the next resumption.
constexpr int kAtRest = kChange + 60;

TEST(RatioFlow, AScreenshotInTheMiddleOfACrossFadeShowsBothRatioMapsBlended) {
    testing_support::TempDir dir;
    const fs::path save = dir.path() / "save";
    {
        // A player who has unlocked 8x before.
        engine::PreferenceStore prefs(save);
        for (const char* key : {"16x", "8x"}) prefs.setInt(key, 1);
        prefs.save();
    }
    const fs::path replay = dir.write("fade.replay", std::to_string(kChange) + " scaledown\n");
    // The same run three times, each with a screenshot at another frame.
    auto shoot = [&](int frame) {
        const fs::path file = dir.path() / ("shot" + std::to_string(frame) + ".png");
        const fs::path trace = dir.path() / ("trace" + std::to_string(frame) + ".jsonl");
        const auto run = flow_run::runGame(
            flow_run::headless(
                "RatioLevel", kAtRest + 1, save,
                {"--replay", replay.string(), "--trace", trace.string(), "--width", "480",
                 "--height", "270", "--screenshot", file.string() + "@" + std::to_string(frame)}),
            dir.path() / "output.txt");
        EXPECT_EQ(run.status, 0) << run.log;
        bool changed = false;
        for (const auto& e : flow_run::readTrace(trace))
            changed |= e["ev"] == "ratio" && e["prev"] == 16 && e["cur"] == 8 && e["f"] == kChange;
        EXPECT_TRUE(changed) << "the step down happens in frame " << kChange;
        auto shot = flow_run::loadShot(file);
        EXPECT_TRUE(shot) << shot.error;
        return shot;
    };
    const auto old16 = shoot(kChange - 1);
    const auto mid = shoot(kMidFade);
    const auto new8 = shoot(kAtRest);
    ASSERT_TRUE(old16 && mid && new8);
    ASSERT_EQ(mid.texture->width(), 480);
    ASSERT_EQ(mid.texture->height(), 270);

    // Behind the maps there is only the camera's sky colour, the same in all three pictures.
    const auto sky = old16.rgb(240, 150);
    EXPECT_EQ(mid.rgb(240, 150), sky);
    EXPECT_EQ(new8.rgb(240, 150), sky);

    // The 16x map is drawn first (scene order), then the 8x map over it, each with its alpha:
    // the sky shows through both, so the blend is the incoming map over the outgoing map over
    // the sky, not a plain mix of the two pictures at rest.
    const float in = kIncomingAlpha, out = 1 - kIncomingAlpha;
    int differing = 0, unblended = 0, wrong = 0;
    std::string firstWrong;
    auto text = [](const std::array<int, 3>& c) {
        return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
    };
    for (int y = kFloorTop; y < kFloorBottom; ++y)
        for (int x = kFloorLeft; x < kFloorRight; ++x) {
            const auto a = old16.rgb(x, y), b = new8.rgb(x, y), m = mid.rgb(x, y);
            if (flow_run::channelDistance(a, b) > 40) {
                ++differing;
                // Where the ratios differ, the middle of the fade is neither of them.
                if (flow_run::channelDistance(m, a) <= 8 || flow_run::channelDistance(m, b) <= 8)
                    ++unblended;
            }
            std::array<int, 3> blend;
            for (int c = 0; c < 3; ++c)
                blend[c] = static_cast<int>(in * b[c] +
                                            (1 - in) * (out * a[c] + (1 - out) * sky[c]) + 0.5f);
            if (flow_run::channelDistance(blend, m) > 3 && wrong++ == 0)
                firstWrong = std::to_string(x) + "," + std::to_string(y) + ": 16x " + text(a) +
                             ", 8x " + text(b) + ", expected " + text(blend) + ", shown " + text(m);
        }
    EXPECT_GT(differing, 500) << "the two ratio maps look different on the floor";
    EXPECT_EQ(unblended, 0) << "pixels that show one map only";
    EXPECT_EQ(wrong, 0) << wrong << " pixels off the blend; the first: " << firstWrong;
}

}  // namespace
