// Inputs that once broke an engine loader (tests/fixtures/regressions/): each must now end in
// one clean error that names the file and the place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/animation/animator_controller.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"
#include "engine/input/bindings.h"
#include "engine/physics/physics_settings.h"
#include "engine/prefs/preference_store.h"
#include "support/test_runtime.h"

namespace {
namespace fs = std::filesystem;
using testing_support::TempDir;

const fs::path kRegressions = fs::path(RESOLUTE_FIXTURES) / "regressions";

struct JsonLoader {
    const char* name;
    // Loads the content path; false with the error set.
    std::function<bool(engine::Runtime&, const std::string&, std::string&)> load;
};

// Test names show the loader, not its bytes.
void PrintTo(const JsonLoader& loader, std::ostream* os) {
    *os << loader.name;
}

class NumberOverflow : public testing::TestWithParam<JsonLoader> {};

// A number beyond the range of a double is refused with its line and column by every loader of
// JSON files, instead of ending the game.
TEST_P(NumberOverflow, IsAClearError) {
    testing_support::TestRuntime t(kRegressions);
    std::string error;
    ASSERT_FALSE(GetParam().load(t.rt, "number_overflow.json", error));
    EXPECT_EQ(error,
              "number_overflow.json:3:18: not valid JSON (number overflow parsing '-9.81e999')");
}

INSTANTIATE_TEST_SUITE_P(
    EveryJsonLoader, NumberOverflow,
    testing::Values(
        JsonLoader{"SceneFile",
                   [](engine::Runtime& rt, const std::string& path, std::string& error) {
                       engine::Json doc;
                       return engine::SceneLoader::readJsonFile(rt, path, doc, error);
                   }},
        JsonLoader{"Prefab",
                   [](engine::Runtime& rt, const std::string& path, std::string& error) {
                       std::shared_ptr<const engine::Json> def;
                       return engine::SceneLoader::loadPrefabDefinition(rt, path, def, error);
                   }},
        JsonLoader{"PhysicsSettings",
                   [](engine::Runtime& rt, const std::string& path, std::string& error) {
                       engine::PhysicsSettings s;
                       return engine::loadPhysicsSettings(rt, path, s, error);
                   }},
        JsonLoader{"InputBindings",
                   [](engine::Runtime& rt, const std::string& path, std::string& error) {
                       engine::BindingSet b;
                       return engine::loadBindingsFile(rt, path, b, error);
                   }},
        JsonLoader{"AnimatorController",
                   [](engine::Runtime& rt, const std::string& path, std::string& error) {
                       return rt.assets().get<engine::AnimatorController>(path, error) != nullptr;
                   }}),
    [](const testing::TestParamInfo<JsonLoader>& info) { return std::string(info.param.name); });

// A whole number an int field cannot hold is refused with the file, the object, the component
// and the field, instead of being converted (undefined for a double, another number for a long
// integer).
TEST(IntFieldRange, NumbersTheFieldCannotHoldAreRefused) {
    struct Case {
        const char* scene;
        const char* error;
    };
    for (const Case& c : {
             Case{"HugeTile",
                  "scenes/HugeTile.json: object \"Ground\": component \"Tilemap\": field "
                  "\"tiles\": entry 1: 1e+308 is out of range for this field"},
             Case{"OrderBeyondInt",
                  "scenes/OrderBeyondInt.json: object \"Sign\": component "
                  "\"SpriteRenderer\": field \"sortingOrder\": 3000000000 is out "
                  "of range for this field"},
         }) {
        SCOPED_TRACE(c.scene);
        testing_support::TestRuntime t(kRegressions);
        engine::LogCapture log;
        EXPECT_EQ(t.rt.scenes().loadNow(c.scene), nullptr);
        EXPECT_TRUE(log.contains(c.error, engine::LogLevel::Error))
            << (log.lines().empty() ? "(nothing logged)" : log.lines().back().text);
    }
}

// A runtime made without a save folder keeps its preferences in memory: nothing is read from or
// written to the working folder (a "prefs.txt" used to appear there).
TEST(InMemoryPreferences, NeverTouchTheWorkingFolder) {
    TempDir cwd;
    const fs::path before = fs::current_path();
    fs::current_path(cwd.path());
    cwd.write(engine::PreferenceStore::kFileName, "someone else's file\n");
    engine::LogCapture log;
    {
        engine::Runtime rt({cwd.path(), {}, true, false, 1});
        EXPECT_EQ(rt.prefs().getInt("L1", 0), 0);
        rt.prefs().setInt("L1", 1);
        rt.prefs().save();
        rt.runFrame(1.0 / 60.0);
        EXPECT_EQ(rt.prefs().getInt("L1", 0), 1);
    }
    fs::current_path(before);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0) << log.lines().front().text;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(cwd.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{engine::PreferenceStore::kFileName});
    std::ifstream in(cwd.path() / engine::PreferenceStore::kFileName);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "someone else's file");
}

}  // namespace
