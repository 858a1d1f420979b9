// The game as the app sets it up (app::installPlatform, headless, a 1920x1080 frame, the saved
// volumes) over the shipped content, with a small test level holding the shipped pause menu;
// the start scene is the shipped one. A save folder can be shared by two worlds in turn, as
// two runs of the game share the player's data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameController.h"
#include "GameData.h"
#include "Menu/ControlsMenu.h"
#include "Menu/OptionsMenu.h"
#include "Menu/PauseMenu.h"
#include "Menu/SavedVolumes.h"
#include "app/platform.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/render/renderer.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/button.h"
#include "support/test_runtime.h"

namespace menu_test {

namespace fs = std::filesystem;

/// A level with what the pause menu needs: capturer, sound manager, controller, camera, the
/// (empty) ratio maps and selector, and the menu.
inline const char* kLevel = R"({"format": 1, "name": "MenuLevel", "objects": [
  {"name": "ScreenCapturer", "components": [{"type": "ScreenCapturer"}]},
  {"prefab": "prefabs/sound_manager.json"},
  {"name": "GameController", "components": [
    {"type": "GameController", "avaliableResolutionRatios": [16], "startResolutionRatio": 16}]},
  {"name": "Main Camera", "transform": {"position": [0, 0, -10]}, "components": [
    {"type": "Camera", "orthographicSize": 8.4375, "backgroundColor": [0.231, 0.392, 0.682, 1]}]},
  {"name": "SceneMaps", "children": [{"name": "Tilemaps_16x"}]},
  {"name": "Selector", "components": [{"type": "Canvas"}], "children": [
    {"name": "Marks", "components": [{"type": "RectTransform"}],
     "children": [{"name": "16", "components": [{"type": "RectTransform"}]}]},
    {"name": "ResolutionSlider", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "UIDragClamp", "ScaleRectTransforms": ["../Marks/16"]}]}]},
  {"prefab": "prefabs/pause_menu.json"}]})";

/// The shipped content with the test's scene list: every folder linked, scenes/ of its own.
class MenuContent {
  public:
    MenuContent() {
        const fs::path shipped = fs::path(RESOLUTE_SOURCE_DIR) / "content";
        fs::create_directories(root());
        for (const auto& e : fs::directory_iterator(shipped)) {
            const std::string name = e.path().filename().string();
            if (name == "scenes" || name == "build.json") continue;
            fs::create_directory_symlink(e.path(), root() / name);
        }
        fs::create_directories(root() / "scenes");
        fs::create_symlink(shipped / "scenes" / "StartScene.json",
                           root() / "scenes" / "StartScene.json");
        dir_.write("content/scenes/MenuLevel.json", kLevel);
        dir_.write("content/build.json", R"({"format": 1, "scenes": ["StartScene", "MenuLevel"]})");
    }
    fs::path root() const { return dir_.path() / "content"; }
    /// Adds a shipped scene (linked, so it is the shipped file).
    void addShipped(const std::string& scene) const {
        const fs::path shipped = fs::path(RESOLUTE_SOURCE_DIR) / "content" / "scenes";
        fs::create_symlink(shipped / (scene + ".json"), root() / "scenes" / (scene + ".json"));
    }
    /// Adds a copy of the test level under another name ("Level1").
    void addLevel(const std::string& scene) const {
        std::string text = kLevel;
        text.replace(text.find("MenuLevel"), 9, scene);
        dir_.write("content/scenes/" + scene + ".json", text);
    }
    /// Replaces the build list.
    void setBuildList(const std::vector<std::string>& scenes) const {
        std::string list;
        for (const auto& s : scenes) list += (list.empty() ? "\"" : ", \"") + s + "\"";
        dir_.write("content/build.json", "{\"format\": 1, \"scenes\": [" + list + "]}");
    }

  private:
    testing_support::TempDir dir_;
};

/// One run of the game on a content folder and a save folder.
struct MenuWorld {
    MenuWorld(const MenuContent& content, const fs::path& save) : MenuWorld(content.root(), save) {}
    /// A run on a content root of its own (the shipped one: its levels' maps are found there).
    MenuWorld(const fs::path& contentRoot, const fs::path& save) {
        engine::log::setStderrEnabled(false);
        rt = std::make_unique<engine::Runtime>(
            engine::Runtime::Options{contentRoot, save, true, false, 1});
        app::Options o;
        o.headless = true;
        std::string error;
        EXPECT_TRUE(app::installPlatform(*rt, o, platform, error)) << error;
        rt->addService(std::make_unique<SavedVolumes>(*rt));
        EXPECT_TRUE(rt->scenes().loadBuildList("build.json", error)) << error;
        input = rt->service<engine::InputSystem>();
        renderer = rt->service<engine::Renderer>();
        settings = rt->service<engine::SettingsStore>();
    }
    /// Loads a scene at once and runs its first frames.
    void start(const char* scene) {
        EXPECT_NE(rt->scenes().loadNow(scene), nullptr) << scene;
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->runFrame(1.0 / 60.0);
    }
    /// A press and a release of a key, a frame each.
    void tap(const char* key) {
        input->injectKey(key, true);
        frames(1);
        input->injectKey(key, false);
        frames(1);
    }
    /// The object at a path from the scene roots ("PauseMenu/Panel"); fails the test if none.
    engine::GameObject& at(const std::string& path) {
        // The root by name, then children by name, hidden ones too.
        std::size_t slash = path.find('/');
        engine::GameObject* o = rt->find(path.substr(0, slash));
        while (o && slash != std::string::npos) {
            const std::size_t next = path.find('/', slash + 1);
            o = o->findChild(path.substr(slash + 1, next - slash - 1));
            slash = next;
        }
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : *rt->createObject("missing " + path);
    }
    /// Clicks the button at a path.
    void click(const std::string& path) {
        auto* b = at(path).getComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->click();
    }
    PauseMenu& pause() { return *at("PauseMenu").getComponent<PauseMenu>(); }
    OptionsMenu& options() { return *at("OptionsMenu").getComponent<OptionsMenu>(); }
    ControlsMenu& controls() {
        return *at("OptionsMenu/Panel/Box/Controls").getComponent<ControlsMenu>();
    }
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    float timeScale() { return rt->time().timeScale(); }
    std::string activeScene() {
        auto* s = rt->scenes().activeScene();
        return s ? s->name() : "";
    }

    std::unique_ptr<engine::Runtime> rt;
    app::Platform platform;
    engine::InputSystem* input = nullptr;
    engine::Renderer* renderer = nullptr;
    engine::SettingsStore* settings = nullptr;
};

/// A save folder shared by the worlds made from it, one after the other.
struct Game {
    MenuContent content;
    testing_support::TempDir saves;
    fs::path save() const { return saves.path() / "save"; }
    std::unique_ptr<MenuWorld> run() { return std::make_unique<MenuWorld>(content, save()); }
};

}  // namespace menu_test
