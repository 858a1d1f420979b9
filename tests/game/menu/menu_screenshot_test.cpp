// Pictures of the menus, drawn headless at 1920x1080: the pause menu over the level, the
// options screen and its controls page. They are written to the system's temp folder
// (resolute-menu-shots/) for a person to look at; the test checks that each screen covers the
// level with its dimmed backdrop and draws its panel in the middle.
#include <gtest/gtest.h>

#include "game/menu/menu_world.h"

using menu_test::Game;

namespace {

namespace fs = std::filesystem;

int brightness(engine::Argb p) {
    return static_cast<int>((p >> 16) & 0xFF) + static_cast<int>((p >> 8) & 0xFF) +
           static_cast<int>(p & 0xFF);
}

TEST(MenuScreenshots, ThePauseMenuTheOptionsAndTheControlsAreDrawnOverTheLevel) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    const fs::path dir = fs::temp_directory_path() / "resolute-menu-shots";
    fs::create_directories(dir);
    std::string error;
    // A corner of the level, away from every panel, before and under the menus.
    const engine::Argb level = w->renderer->pixelAt(40, 1040);

    struct Shot {
        const char* file;
        std::function<void()> open;
    };
    const Shot shots[] = {
        {"pause_menu.png", [&] { w->tap("Escape"); }},
        {"options.png", [&] { w->click("PauseMenu/Panel/Box/Options"); }},
        {"controls.png",
         [&] {
             w->click("OptionsMenu/Panel/Box/General/ControlsButton");
             w->controls().choose(*w->controls().rows[4]);  // Jump waits for a key
         }},
    };
    for (const Shot& s : shots) {
        s.open();
        w->frames(2);
        EXPECT_TRUE(w->renderer->saveScreenshot(dir / s.file, error)) << error;
        EXPECT_LT(brightness(w->renderer->pixelAt(40, 1040)), brightness(level) / 2) << s.file;
        // The panel in the middle is neither the level nor the backdrop.
        const engine::Argb middle = w->renderer->pixelAt(960, 200);
        EXPECT_NE(middle, level) << s.file;
        EXPECT_GT(brightness(middle), brightness(w->renderer->pixelAt(40, 1040))) << s.file;
    }
    std::printf("menu screenshots in %s\n", dir.c_str());
}

}  // namespace
