// A prefab of several roots (the furniture every level shares): an instance sets fields of
// its roots by name; an override that names no root, or a key other than "objects", is an
// error naming the scene.
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/core/scene_loader.h"
#include "support/test_runtime.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestRuntime;

namespace {
// Carries a number and a list so that a test can tell a field left alone from an overridden one,
// and a replaced list from an extended one.
struct Setting : Component {
    int value = 0;
    std::vector<int> list;
};
Registration<Setting> settingReg("TestRootSetting", "a value set on a prefab root", [](auto& t) {
    t.field("value", &Setting::value, "a number");
    t.field("list", &Setting::list, "a list");
});

// Two roots, the second with a child, so that overrides can be tried on a root's component, on a
// transform and on a nested object. The values 1, [1,2], (1,2) and 3 differ from those the
// overrides set, so a merge that did nothing would show.
const char* kPrefab = R"({"format":1,"objects":[
    {"name":"Controller","components":[{"type":"TestRootSetting","value":1,"list":[1,2]}]},
    {"name":"Holder","transform":{"position":[1,2]},
     "children":[{"name":"Inner","components":[{"type":"TestRootSetting","value":3}]}]}]})";
}  // namespace

TEST(PrefabRoots, OverridesMergeIntoTheRootOfTheSameName) {
    TempDir content;
    content.write("prefabs/furniture.json", kPrefab);
    content.write("scenes/Level.json", R"({"format":1,"objects":[{"prefab":"prefabs/furniture.json",
        "objects":[{"name":"Controller","components":[{"type":"TestRootSetting","list":[16]}]},
                   {"name":"Holder","transform":{"position":[5,6]},
                    "children":[{"name":"Inner","components":[{"type":"TestRootSetting","value":9}]}]}]}]})");
    TestRuntime t(content.path());
    t.rt.scenes().setBuildList({"Level"});
    ASSERT_NE(t.rt.scenes().loadNow("Level"), nullptr);
    auto* controller = t.rt.find("Controller")->getComponent<Setting>();
    EXPECT_EQ(controller->value, 1);  // untouched fields keep the prefab's value
    // An overriding list takes the place of the whole prefab list: [1,2] overridden by [16] gives
    // [16], not [1,2,16] or [16,2].
    EXPECT_EQ(controller->list, std::vector<int>{16});
    GameObject* holder = t.rt.find("Holder");
    EXPECT_FLOAT_EQ(holder->transform.position().x, 5);
    EXPECT_EQ(holder->findChild("Inner")->getComponent<Setting>()->value, 9);
}

TEST(PrefabRoots, BadOverridesAreNamed) {
    struct Case {
        const char* instance;
        const char* expected;
    } cases[] = {
        {R"("objects":[{"name":"Nobody"}])",
         "the override \"Nobody\" names no root of prefabs/furniture.json"},
        {R"("objects":[{"components":[]}])", "names no root of prefabs/furniture.json"},
        {R"("name":"Renamed")", "takes only \"objects\""},
    };
    for (const Case& c : cases) {
        TempDir content;
        content.write("prefabs/furniture.json", kPrefab);
        // The case text lands right after the "prefab" key and its comma, and the tail closes the
        // instance, the array and the scene. A case is therefore a bare key with its value and no
        // braces of its own.
        content.write("scenes/Level.json",
                      std::string(R"({"format":1,"objects":[{"prefab":"prefabs/furniture.json",)") +
                          c.instance + "}]}");
        TestRuntime t(content.path());
        t.rt.scenes().setBuildList({"Level"});
        LogCapture log;
        EXPECT_EQ(t.rt.scenes().loadNow("Level"), nullptr);
        // An assertion that ends the test, because the checks after it call back(), which needs at
        // least one line.
        ASSERT_EQ(log.count(LogLevel::Error), 1) << c.instance;
        EXPECT_NE(log.lines().back().text.find(c.expected), std::string::npos)
            << log.lines().back().text;
        EXPECT_NE(log.lines().back().text.find("scenes/Level.json"), std::string::npos)
            << log.lines().back().text;
    }
}
