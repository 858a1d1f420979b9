// The player is told once, on screen, what happened to the saved progress.
#include "app/save_notice.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/platform.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/ui/text.h"
#include "support/test_runtime.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const fs::path kFlows = fs::path(RESOLUTE_FIXTURES) / "flows";

// Joins the texts found on the notice object and its children. An empty result means there is no
// notice or that it shows no text, so tests that need to tell these apart look up the object
// itself.
std::string shownText(engine::Runtime& rt) {
    engine::GameObject* notice = rt.find(app::SaveNotice::kObjectName);
    if (!notice) return "";
    std::vector<engine::Text*> texts;
    notice->getComponentsInChildren(texts);
    std::string all;
    for (auto* t : texts) all += t->text;
    return all;
}

TEST(SaveNotice, ADamagedSaveIsShownOnceForAFewSeconds) {
    TempDir save;
    // Written before the runtime exists, so the bad file is in place whenever the save is first
    // read. The temporary stream closes at the end of the statement.
    std::ofstream(save.path() / "prefs.txt") << "not a save file";
    engine::log::setStderrEnabled(false);
    engine::Runtime rt({kFlows, save.path(), true, false, 1});
    app::Options o;
    o.headless = true;
    o.width = 320;
    o.height = 180;
    app::Platform platform;
    std::string error;
    ASSERT_TRUE(app::installPlatform(rt, o, platform, error)) << error;
    auto& notice = rt.addService(std::make_unique<app::SaveNotice>(rt));
    // The message waits here until a scene is loaded and a frame runs; after that the list is
    // empty.
    ASSERT_EQ(notice.pending().size(), 1u);
    ASSERT_TRUE(rt.scenes().loadBuildList("build.json", error)) << error;
    ASSERT_TRUE(rt.scenes().loadNow("FloorLevel"));

    rt.runFrame(1.0 / 60.0);
    EXPECT_NE(shownText(rt).find("damaged"), std::string::npos) << shownText(rt);
    EXPECT_TRUE(notice.pending().empty());
    // It stays over a scene switch, and goes when its time is up.
    ASSERT_TRUE(rt.scenes().loadNow("RatioLevel"));
    rt.runFrame(1.0 / 60.0);
    EXPECT_NE(shownText(rt), "");
    // The show time in frames of a sixtieth of a second, plus two to cover the rounding down and
    // the frame that removes the object.
    for (int i = 0; i < static_cast<int>(app::SaveNotice::kShowSeconds * 60) + 2; ++i)
        rt.runFrame(1.0 / 60.0);
    EXPECT_EQ(rt.find(app::SaveNotice::kObjectName), nullptr);
    ASSERT_TRUE(rt.scenes().loadNow("FloorLevel"));
    // A few frames in a fresh scene give a wrongly kept message the chance to appear again.
    for (int i = 0; i < 3; ++i) rt.runFrame(1.0 / 60.0);
    EXPECT_EQ(rt.find(app::SaveNotice::kObjectName), nullptr) << "shown once only";
}

TEST(SaveNotice, AGoodSaveShowsNothing) {
    // An empty folder, without any prefs.txt, counts as a good save.
    TempDir save;
    engine::log::setStderrEnabled(false);
    engine::Runtime rt({kFlows, save.path(), true, false, 1});
    app::SaveNotice notice(rt);
    EXPECT_TRUE(notice.pending().empty());
}

}  // namespace
