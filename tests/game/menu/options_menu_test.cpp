// The options screen: its sliders set the sound manager's three volumes, which the next run of
// the game gets back; the fullscreen and pixel-perfect flags reach the renderer and the
// settings file; the start menu's options button opens the same screen; a damaged settings
// file gives one warning and the defaults.
#include <gtest/gtest.h>

#include <fstream>

#include "Audio/SoundManager.h"
#include "engine/core/log.h"
#include "engine/input/remap.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/menu/menu_world.h"

using menu_test::Game;
using menu_test::MenuWorld;

namespace {

engine::Slider& slider(MenuWorld& w, const char* name) {
    return *w.at(std::string("OptionsMenu/Panel/Box/General/") + name)
                .getComponent<engine::Slider>();
}

std::string label(MenuWorld& w, const char* button) {
    return w.at(std::string("OptionsMenu/Panel/Box/General/") + button + "/Label")
        .getComponent<engine::Text>()
        ->text;
}

void openOptions(MenuWorld& w) {
    w.tap("Escape");
    w.click("PauseMenu/Panel/Box/Options");
    w.frames(1);  // the sliders bind to the sound manager on their first frame
}

TEST(OptionsMenu, TheSlidersSetTheThreeVolumesAndTheNextRunGetsThemBack) {
    Game game;
    {
        auto w = game.run();
        w->start("MenuLevel");
        openOptions(*w);
        SoundManager& sound = *SoundManager::Instance();
        // The master slider sets all three; the others follow it on screen.
        slider(*w, "Master").setValue(0.3f);
        EXPECT_FLOAT_EQ(sound.ReturnVolumeMaster(), 0.3f);
        EXPECT_FLOAT_EQ(sound.ReturnVolumeMusic(), 0.3f);
        EXPECT_FLOAT_EQ(sound.ReturnVolumeEffect(), 0.3f);
        w->frames(1);
        EXPECT_FLOAT_EQ(slider(*w, "MusicVolume").value, 0.3f);
        EXPECT_FLOAT_EQ(slider(*w, "EffectsVolume").value, 0.3f);
        slider(*w, "MusicVolume").setValue(0.6f);
        slider(*w, "EffectsVolume").setValue(0.45f);
        EXPECT_FLOAT_EQ(sound.ReturnVolumeMaster(), 0.3f);
        EXPECT_FLOAT_EQ(sound.ReturnVolumeMusic(), 0.6f);
        EXPECT_FLOAT_EQ(sound.ReturnVolumeEffect(), 0.45f);
        EXPECT_FLOAT_EQ(sound._musicSource->volume(), 0.6f);
        EXPECT_FLOAT_EQ(sound._effectsSource->volume(), 0.45f);
        EXPECT_FLOAT_EQ(sound.x16->volume(), 0.6f);
        w->frames(1);
        EXPECT_EQ(w->settings->getNumber(SavedVolumes::kMusic, 0), 0.6f);
    }
    auto w = game.run();
    w->start("MenuLevel");
    SoundManager& sound = *SoundManager::Instance();
    EXPECT_FLOAT_EQ(sound.ReturnVolumeMaster(), 0.3f);
    EXPECT_FLOAT_EQ(sound.ReturnVolumeMusic(), 0.6f);
    EXPECT_FLOAT_EQ(sound.ReturnVolumeEffect(), 0.45f);
    EXPECT_FLOAT_EQ(sound._musicSource->volume(), 0.6f);
    openOptions(*w);
    EXPECT_FLOAT_EQ(slider(*w, "MusicVolume").value, 0.6f);
    EXPECT_FLOAT_EQ(slider(*w, "EffectsVolume").value, 0.45f);
}

TEST(OptionsMenu, TheDisplayFlagsReachTheRendererAndTheNextRun) {
    Game game;
    {
        auto w = game.run();
        w->start("MenuLevel");
        openOptions(*w);
        EXPECT_EQ(label(*w, "Fullscreen"), "Fullscreen: Off");
        EXPECT_EQ(label(*w, "PixelScaling"), "Pixel-perfect scaling: Off");
        EXPECT_FALSE(w->renderer->integerScaling());
        w->click("OptionsMenu/Panel/Box/General/PixelScaling");
        w->click("OptionsMenu/Panel/Box/General/Fullscreen");
        EXPECT_TRUE(w->renderer->integerScaling());
        EXPECT_EQ(label(*w, "PixelScaling"), "Pixel-perfect scaling: On");
        EXPECT_EQ(label(*w, "Fullscreen"), "Fullscreen: On");  // no window: only kept
        w->frames(1);
        EXPECT_FALSE(w->settings->isDirty());
    }
    {
        auto w = game.run();  // the platform applies the saved flags at start
        EXPECT_TRUE(w->renderer->integerScaling());
        EXPECT_TRUE(w->settings->getBool(engine::SettingsStore::kFullscreen, false));
        w->start("MenuLevel");
        openOptions(*w);
        EXPECT_EQ(label(*w, "PixelScaling"), "Pixel-perfect scaling: On");
        w->click("OptionsMenu/Panel/Box/General/PixelScaling");
        EXPECT_FALSE(w->renderer->integerScaling());
        w->frames(1);
    }
    EXPECT_FALSE(game.run()->renderer->integerScaling());
}

TEST(OptionsMenu, TheStartMenusOptionsButtonOpensTheSameScreen) {
    Game game;
    auto w = game.run();
    // As in the game, the sound manager and the capturer come from an earlier scene.
    w->start("MenuLevel");
    w->tap("Escape");
    w->click("PauseMenu/Panel/Box/StartMenu");
    w->frames(4);
    ASSERT_EQ(w->activeScene(), "StartScene");
    EXPECT_FALSE(w->options().isOpen());
    w->click("Interface/ScaleAdaption/OptionsButton");
    w->frames(1);
    EXPECT_TRUE(w->shown("OptionsMenu/Panel/Box/General"));
    slider(*w, "EffectsVolume").setValue(0.25f);
    EXPECT_FLOAT_EQ(SoundManager::Instance()->ReturnVolumeEffect(), 0.25f);
    // Here no pause menu routes the keys: Back and Esc close the screen themselves.
    w->click("OptionsMenu/Panel/Box/General/ControlsButton");
    w->tap("Backspace");
    EXPECT_TRUE(w->shown("OptionsMenu/Panel/Box/General"));
    w->tap("Escape");
    EXPECT_FALSE(w->options().isOpen());
}

TEST(OptionsMenu, TheVolumeKnobsStandClearOfEachOtherAndOfTheButtons) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    w->tap("Escape");
    w->click("PauseMenu/Panel/Box/Options");
    w->frames(1);
    const std::string page = "OptionsMenu/Panel/Box/General/";
    auto box = [&](const std::string& path) {
        return w->at(page + path).getComponent<engine::RectTransform>()->screenRect();
    };
    const char* knobs[] = {"Master/Handle", "MusicVolume/Handle", "EffectsVolume/Handle"};
    for (int i = 0; i + 1 < 3; ++i) {
        const engine::Rect upper = box(knobs[i]), lower = box(knobs[i + 1]);
        // Screen y grows downwards: the gap is from the upper knob's bottom to the lower's top.
        EXPECT_GE(lower.yMin() - upper.yMax(), upper.height * 0.4f) << knobs[i];
    }
    EXPECT_GT(box("Fullscreen").yMin(), box("EffectsVolume/Handle").yMax());
}

TEST(OptionsMenu, ADamagedSettingsFileGivesOneWarningAndTheDefaults) {
    Game game;
    std::filesystem::create_directories(game.save());
    const auto file = game.save() / "settings.json";
    std::ofstream(file) << "{\"format\": 1, \"options\": {\"integerScaling\": true,}}";
    engine::LogCapture log;
    auto w = game.run();
    std::vector<std::string> warnings;
    for (const auto& l : log.lines())
        if (l.level == engine::LogLevel::Warning) warnings.push_back(l.text);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(file.string() + ":1:"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("settings.json.damaged-1"), std::string::npos) << warnings[0];
    EXPECT_TRUE(std::filesystem::exists(game.save() / "settings.json.damaged-1"));
    EXPECT_FALSE(w->renderer->integerScaling());
    // The shipped controls.
    EXPECT_EQ(engine::slotKeys(w->input->bindings(), {"Jump", -1})->size(), 3u);
}

}  // namespace
