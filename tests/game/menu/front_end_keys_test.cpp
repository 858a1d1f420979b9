// The front end without a pointer: the start menu, the comic, the logo and the level chooser
// with the keyboard alone and with a controller alone; and the pointer and the keys never mark
// two items at once.
#include <gtest/gtest.h>

#include <string>

#include "CollectibleHud.h"
#include "ComicMove.h"
#include "GameData.h"
#include "LevelCollection.h"
#include "Logo.h"
#include "Menu/MenuFocus.h"
#include "Menu/WorldPage.h"
#include "Menu/WorldPages.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/menu/menu_world.h"

using menu_test::Game;
using menu_test::MenuWorld;
namespace fs = std::filesystem;

namespace {

/// One way of pressing the menu keys: the keyboard's or a controller's.
struct Device {
    const char* name;
    const char* confirm;
    const char* down;
    const char* right;
    const char* left;
    const char* back;
    bool pad;
};
const Device kDevices[] = {
    {"keyboard", "Return", "Down", "Right", "Left", "Backspace", false},
    {"controller", "a", "dpdown", "dpright", "dpleft", "b", true},
};

void press(MenuWorld& w, const Device& d, const char* control) {
    for (bool down : {true, false}) {
        if (d.pad)
            ASSERT_TRUE(w.input->injectControllerButton(control, down)) << control;
        else
            ASSERT_TRUE(w.input->injectKey(control, down)) << control;
        w.frames(1);
    }
}

/// A game whose build list holds the front end and two test levels; the third level of the
/// chooser's first world is not in this build.
struct FrontEnd {
    Game game;
    FrontEnd() {
        for (const char* s : {"ComicScene", "ChooseLevelScene", "LogoScene"})
            game.content.addShipped(s);
        game.content.addLevel("Level1");
        game.content.addLevel("Level2");
        game.content.setBuildList({"LogoScene", "StartScene", "ComicScene", "ChooseLevelScene",
                                   "MenuLevel", "Level1", "Level2"});
    }
    void setPrefs(std::initializer_list<std::pair<const char*, int>> values) {
        engine::PreferenceStore prefs(game.save());
        for (const auto& [k, v] : values) prefs.setInt(k, v);
        prefs.save();
    }
    /// A run that has the surviving capturer and sound manager (from the test level) and then
    /// shows `scene`.
    std::unique_ptr<MenuWorld> runIn(const char* scene) {
        auto w = game.run();
        w->start("MenuLevel");
        w->start(scene);
        return w;
    }
};

/// Frames until the active scene is `name`, at most `limit`.
bool reaches(MenuWorld& w, const std::string& name, int limit = 240) {
    for (int i = 0; i < limit && w.activeScene() != name; ++i) w.frames(1);
    return w.activeScene() == name;
}

TEST(FrontEndKeys, TheStartMenuStartsANewGameAndTheComicSkipsToTheFirstLevel) {
    for (const Device& d : kDevices) {
        SCOPED_TRACE(d.name);
        FrontEnd fe;
        auto w = fe.runIn("StartScene");
        auto& focus = *w->at("Interface/ScaleAdaption").getComponent<MenuFocus>();
        EXPECT_EQ(focus.focused(), 0);  // Start, the first button shown
        EXPECT_TRUE(w->shown("Interface/ScaleAdaption/Focus"));
        press(*w, d, d.confirm);
        ASSERT_TRUE(reaches(*w, "ComicScene"));
        w->frames(2);
        auto& comic = *w->rt->findObjectOfType<ComicMove>();
        auto shownPages = [&] {
            int n = 0;
            for (auto* page : comic.comics) n += page->getComponent<engine::Animator>()->enabled();
            return n;
        };
        EXPECT_EQ(shownPages(), 0);  // the first page is due after its delay
        // Each confirm brings the next page at once; after the last page the level comes.
        for (int page = 1; page <= 4; ++page) {
            press(*w, d, d.confirm);
            EXPECT_EQ(shownPages(), page);
        }
        press(*w, d, d.confirm);
        EXPECT_TRUE(reaches(*w, "Level1"));
        engine::PreferenceStore prefs(fe.game.save());
        EXPECT_EQ(prefs.getInt("FS", 0), 1);
    }
}

TEST(FrontEndKeys, APressThatIsBothConfirmAndJumpSkipsOnePageAndASkippedPageComesOnce) {
    FrontEnd fe;
    auto w = fe.runIn("ComicScene");
    auto& comic = *w->rt->findObjectOfType<ComicMove>();
    // The controller's A is both Confirm and Jump: one page, not two.
    ASSERT_TRUE(w->input->injectControllerButton("a", true));
    w->frames(1);
    EXPECT_TRUE(comic.comics[0]->getComponent<engine::Animator>()->enabled());
    EXPECT_FALSE(comic.comics[1]->getComponent<engine::Animator>()->enabled());
    // A click anywhere skips too.
    w->input->injectPointer(engine::PointerPhase::Down, 300, 300);
    w->frames(1);
    w->input->injectPointer(engine::PointerPhase::Up, 300, 300);
    w->frames(1);
    EXPECT_TRUE(comic.comics[1]->getComponent<engine::Animator>()->enabled());
    // The skipped pages' own times pass without a second start of their animation, and the
    // scene goes on to the level at the last step's time.
    comic.comics[0]->getComponent<engine::Animator>()->setEnabled(false);
    w->frames(60 * 5);
    EXPECT_FALSE(comic.comics[0]->getComponent<engine::Animator>()->enabled());
    EXPECT_TRUE(reaches(*w, "Level1", 60 * 5));
}

TEST(FrontEndKeys, TheLogoCanBeSkippedOnceItWasSeenToItsEnd) {
    struct Case {
        const char* what;
        bool seen;
        const char* expected;  // the scene 30 frames after a confirm one second in
    } cases[] = {{"first run", false, "LogoScene"}, {"logo seen before", true, "StartScene"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrontEnd fe;
        if (c.seen) fe.setPrefs({{Logo::kSeenKey, 1}});
        auto w = fe.game.run();
        w->start("LogoScene");
        w->frames(60);
        press(*w, kDevices[0], "Return");
        w->frames(30);
        EXPECT_EQ(w->activeScene(), c.expected);
    }
    // The first run to its end remembers it.
    FrontEnd fe;
    auto w = fe.game.run();
    w->start("LogoScene");
    ASSERT_TRUE(reaches(*w, "StartScene", 60 * 9));
    engine::PreferenceStore prefs(fe.game.save());
    EXPECT_EQ(prefs.getInt(Logo::kSeenKey, 0), 1);
}

TEST(FrontEndKeys, TheChooserWalksItsWorldsTurnsPagesAndOpensALevel) {
    for (const Device& d : kDevices) {
        SCOPED_TRACE(d.name);
        FrontEnd fe;
        // Level 3 is open in the save but not in this build: it stays a locked slot.
        fe.setPrefs({{"L2", 1}, {"L3", 1}, {"LC2", 1}, {"BT1", 83456}, {"BT2", 7899}, {"BTA2", 1}});
        auto w = fe.runIn("ChooseLevelScene");
        const std::string page1 = "Interface/ScaleAdaption/Pages/World1";
        auto& pages = *w->at("Interface/ScaleAdaption").getComponent<WorldPages>();
        auto& focus = *w->at(page1).getComponent<MenuFocus>();
        EXPECT_EQ(pages.Current(), 0);
        EXPECT_TRUE(w->shown(page1 + "/Levels/1"));
        EXPECT_TRUE(w->shown(page1 + "/Levels/2"));
        EXPECT_FALSE(w->shown(page1 + "/Levels/3"));
        EXPECT_TRUE(w->shown(page1 + "/Marks/2"));
        EXPECT_EQ(w->at(page1 + "/Levels/1/Time").getComponent<engine::Text>()->text, "1:23.45");
        EXPECT_EQ(w->at(page1 + "/Levels/2/Time").getComponent<engine::Text>()->text, "0:07.89*");
        EXPECT_EQ(w->at(page1 + "/Summary").getComponent<engine::Text>()->text,
                  "Levels open 2/10    Shards 1/10    * with assists");
        EXPECT_FALSE(w->shown("Interface/ScaleAdaption/Previous"));

        EXPECT_EQ(focus.focused(), 0);
        press(*w, d, d.right);
        EXPECT_EQ(focus.focused(), 1);
        press(*w, d, d.right);  // past the last open level of the row: the next world
        EXPECT_EQ(pages.Current(), 1);
        EXPECT_FALSE(w->shown(page1));
        const std::string page2 = "Interface/ScaleAdaption/Pages/World2";
        auto& focus2 = *w->at(page2).getComponent<MenuFocus>();
        // Nothing is open there: the focus waits on the page buttons below the tiles.
        EXPECT_TRUE(w->shown("Interface/ScaleAdaption/Previous"));
        EXPECT_EQ(focus2.focused(), 10);
        press(*w, d, d.left);  // past the row's start: back to the first world
        EXPECT_EQ(pages.Current(), 0);
        press(*w, d, d.down);  // the page buttons' row: Back under the second column
        press(*w, d, d.back);  // Back leaves for the start menu...
        EXPECT_TRUE(reaches(*w, "StartScene"));
    }
}

TEST(FrontEndKeys, ConfirmOnATileOpensItsLevel) {
    FrontEnd fe;
    fe.setPrefs({{"L2", 1}});
    auto w = fe.runIn("ChooseLevelScene");
    press(*w, kDevices[1], "dpright");
    press(*w, kDevices[1], "a");
    EXPECT_TRUE(reaches(*w, "Level2"));
}

TEST(FrontEndKeys, TheChooserOpensOnTheWorldOfTheLevelInProgress) {
    FrontEnd fe;
    fe.setPrefs({{"CurrentLevel", 14}});
    auto w = fe.runIn("ChooseLevelScene");
    EXPECT_EQ(w->at("Interface/ScaleAdaption").getComponent<WorldPages>()->Current(), 1);
    EXPECT_EQ(w->at("Interface/ScaleAdaption/PageNumber").getComponent<engine::Text>()->text,
              "2 / 3");
}

TEST(WorldPage, BestTimesShowAsMinutesSecondsAndHundredths) {
    const std::pair<int, const char*> cases[] = {
        {0, "0:00.00"},        {9, "0:00.00"},        {7899, "0:07.89"},
        {59999, "0:59.99"},    {60000, "1:00.00"},    {83456, "1:23.45"},
        {3599999, "59:59.99"}, {3600000, "60:00.00"}, {-5, "0:00.00"},
    };
    for (const auto& [ms, shown] : cases) EXPECT_EQ(WorldPage::FormatTime(ms), shown) << ms;
}

TEST(MenuFocus, ThePointerAndTheKeysNeverMarkTwoItemsAtOnce) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    w->tap("Escape");
    const std::string box = "PauseMenu/Panel/Box/";
    auto& focus = *w->at("PauseMenu/Panel/Box").getComponent<MenuFocus>();
    auto& restart = *w->at(box + "Restart").getComponent<engine::Button>();
    auto& resume = *w->at(box + "Resume").getComponent<engine::Button>();
    // The pointer comes over Restart: the focus goes with it.
    const engine::Rect r =
        w->at(box + "Restart").getComponent<engine::RectTransform>()->screenRect();
    w->input->injectPointer(engine::PointerPhase::Move, r.center().x, r.center().y);
    w->frames(2);
    EXPECT_TRUE(restart.isHighlighted());
    EXPECT_EQ(focus.focused(), 1);
    // A key step moves the focus on and takes the hover look off Restart.
    w->tap("Down");
    EXPECT_EQ(focus.focused(), 2);
    EXPECT_FALSE(restart.isHighlighted());
    EXPECT_FALSE(resume.isHighlighted());
    w->frames(5);
    EXPECT_EQ(focus.focused(), 2);  // the resting pointer does not pull the focus back
    // The pointer moving onto another item takes the focus again.
    const engine::Rect q = w->at(box + "Quit").getComponent<engine::RectTransform>()->screenRect();
    w->input->injectPointer(engine::PointerPhase::Move, q.center().x, q.center().y);
    w->frames(2);
    EXPECT_EQ(focus.focused(), 4);
}

TEST(PauseMenu, QuitEndsTheGame) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    w->tap("Escape");
    for (int i = 0; i < 4; ++i) w->tap("Down");
    EXPECT_FALSE(w->rt->application().quitRequested);
    w->tap("Return");
    EXPECT_TRUE(w->rt->application().quitRequested);
}

}  // namespace

namespace {

/// A run of the shipped game itself (its levels' maps live under the shipped content folder).
std::unique_ptr<MenuWorld> shippedGame(const Game& game) {
    return std::make_unique<MenuWorld>(fs::path(RESOLUTE_SOURCE_DIR) / "content", game.save());
}

TEST(RatioKeys, EachKeyMovesTheSelectorTowardsItsOwnSide) {
    // Q sits left of E on the keyboard and the left shoulder left of the right one: each moves
    // the selector's handle to its own side (16x is on the left), and the ratio with it.
    struct Case {
        const char* device;
        bool pad;
        const char* left;
        const char* right;
    } cases[] = {{"keyboard", false, "Q", "E"},
                 {"controller", true, "leftshoulder", "rightshoulder"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Game game;
        {
            engine::PreferenceStore prefs(game.save());
            prefs.setInt("8x", 1);
            prefs.save();
        }
        auto w = shippedGame(game);
        w->start("Level2");
        auto handleX = [&] {
            return w->rt->find("ResolutionSlider")
                ->getComponent<engine::RectTransform>()
                ->position()
                .x;
        };
        auto tap = [&](const char* control) {
            for (bool down : {true, false}) {
                if (c.pad)
                    w->input->injectControllerButton(control, down);
                else
                    w->input->injectKey(control, down);
                w->frames(1);
            }
        };
        ASSERT_EQ(GameData::Instance().GetResolutionRatio(), 16);
        const float at16 = handleX();
        tap(c.right);
        EXPECT_EQ(GameData::Instance().GetResolutionRatio(), 8);
        EXPECT_GT(handleX(), at16) << c.right << " moved the handle left";
        tap(c.left);
        EXPECT_EQ(GameData::Instance().GetResolutionRatio(), 16);
        EXPECT_FLOAT_EQ(handleX(), at16);
    }
}

TEST(CollectibleHud, TheMarkBesideTheLevelNameFillsWhenTheShardIsTaken) {
    Game game;
    auto w = shippedGame(game);
    w->start("Level1");
    auto* hud = w->rt->findObjectOfType<CollectibleHud>();
    ASSERT_NE(hud, nullptr);
    auto* image = hud->gameObject().getComponent<engine::Image>();
    EXPECT_FALSE(hud->Taken());
    EXPECT_EQ(image->sprite, hud->emptySprite);
    const auto* shard = w->rt->findObjectOfType<LevelCollection>(true);
    ASSERT_NE(shard, nullptr);
    w->rt->prefs().setInt(shard->PreferenceKey(), 1);  // as the shard does when taken
    w->frames(1);
    EXPECT_TRUE(hud->Taken());
    EXPECT_EQ(image->sprite, hud->takenSprite);
    // The next visit shows it taken from the start.
    w->start("Level1");
    hud = w->rt->findObjectOfType<CollectibleHud>();
    EXPECT_TRUE(hud->Taken());
}

TEST(CollectibleHud, ALevelWithoutAShardShowsNoMark) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    engine::GameObject* mark = w->rt->createObject("Mark");
    mark->addComponent<engine::Image>();
    mark->addComponent<CollectibleHud>();
    w->frames(2);
    EXPECT_FALSE(mark->activeSelf());
}

}  // namespace
