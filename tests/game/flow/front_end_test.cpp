// The front end: start and continue buttons with the first-start and level-in-progress keys,
// the start menu's buttons, the level chooser, level exits, the two comics, the logo's clock
// and links.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ChooseLevel.h"
#include "ComicGradient.h"
#include "ComicMove.h"
#include "Exit.h"
#include "FirstStart.h"
#include "LevelManager.h"
#include "LoadScene.h"
#include "Logo.h"
#include "OpenUrl.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "game/flow/flow_world.h"
#include "game/flow/sound_rig.h"

using flow_test::FlowWorld;
using flow_test::TraceRecorder;

namespace {

/// A game whose first scene "Menu" holds the capturer, with every front-end scene in the list.
struct MenuWorld : FlowWorld {
    MenuWorld() {
        // Menu gets its file here because it needs the capturer; buildList then writes an empty
        // scene for each other name, so a switch to one of them has something to load.
        scene("Menu", std::string("[") + flow_test::kCapturer + "]");
        buildList({"Menu", "StartScene", "ComicScene", "ChooseLevelScene", "Level1", "Level2",
                   "Level3", "Level8", "Level21"});
        start("Menu");
    }
    /// The value of a key as the preference file on disk holds it.
    std::optional<int> onDisk(const std::string& key) {
        // A second store opened on the save folder sees only what has been written out, not values
        // still held in memory by the runtime's preferences. A missing key gives nullopt, so a
        // test can tell it from a stored 0.
        engine::PreferenceStore disk(t.saves.path() / "save");
        if (!disk.hasKey(key)) return std::nullopt;
        return disk.getInt(key, 0);
    }
    /// A menu button with its LoadScene, after its first frame.
    LoadScene* button(const std::string& target, bool isContinue = false, bool rePlay = false) {
        engine::GameObject* o = rt.createObject("Button");
        add<engine::Button>(*o, "Button");
        auto* load = add<LoadScene>(*o, "LoadScene");
        load->sceneName = target;
        load->isContinue = isContinue;
        load->rePlayMusic = rePlay;
        // The frame runs after the fields are set and lets the component fill in its own button
        // pointer, which the tests click through.
        frames(1);
        return load;
    }
};

// Start opens the button's own target. Continue needs FS to be 1; then a missing CurrentLevel
// means Level1, 8 opens Level8, and 9 or 12 leads to the level chooser. Neither Level9 nor Level12
// is in this world's build list.
TEST(LoadSceneButton, FirstStartAndContinueFollowTheStoredKeys) {
    struct Case {
        std::optional<int> fs, currentLevel;
        bool isContinue;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, "ComicScene"},  // a fresh install shows the comic
        {std::nullopt, 5, true, "ComicScene"},  // so does continue before the first start
        {1, std::nullopt, false, "ComicScene"},
        {1, std::nullopt, true, "Level1"},
        {1, 8, true, "Level8"},
        {1, 9, true, "ChooseLevelScene"},
        {1, 12, true, "ChooseLevelScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected + (c.isContinue ? " by continue" : " by start"));
        MenuWorld w;
        if (c.fs) w.rt.prefs().setInt("FS", *c.fs);
        if (c.currentLevel) w.rt.prefs().setInt("CurrentLevel", *c.currentLevel);
        // Every row names ComicScene as the target, so a different scene at the end can only come
        // from the continue rule.
        LoadScene* b = w.button("ComicScene", c.isContinue);
        b->button->click();
        // Recorded and saved at the press, before the frame's own flush.
        EXPECT_EQ(w.onDisk("FS"), std::optional<int>(1));
        w.frames(3);
        EXPECT_EQ(w.active(), c.expected);
    }
}

TEST(LoadSceneButton, BackToTheMenuWithRePlayMusicPlaysTheMenuTrackAndStopsTheStems) {
    MenuWorld w;
    flow_test::SoundRig sound(w);
    w.frames(1);
    // The stems are started by hand so that their silence after the click proves something. The
    // sound checks come before the next frame, which means the click itself must stop them and
    // start the menu track.
    for (auto* stem : sound.stems()) stem->play();
    LoadScene* b = w.button("StartScene", false, true);
    b->button->click();
    for (auto* stem : sound.stems()) EXPECT_FALSE(stem->isPlaying());
    EXPECT_TRUE(sound.manager->_musicSource->isPlaying());
    EXPECT_EQ(sound.manager->_musicSource->clip()->name(), "menu");
    w.frames(3);
    EXPECT_EQ(w.active(), "StartScene");
}

TEST(LoadSceneButton, QuitAsksThePlatformToQuit) {
    MenuWorld w;
    w.button("StartScene")->Exit();
    EXPECT_TRUE(w.rt.application().quitRequested);
}

TEST(FirstStartMenu, OnlyAStoredFirstStartOfExactlyOneSwapsStartForContinue) {
    for (std::optional<int> fs :
         {std::optional<int>{}, std::optional<int>{1}, std::optional<int>{2}}) {
        FlowWorld w;
        if (fs) w.rt.prefs().setInt("FS", *fs);
        engine::GameObject* start = w.rt.createObject("Start");
        engine::GameObject* cont = w.rt.createObject("Continue");
        // Start is visible and Continue hidden to begin with, so a stored 1 has to change both
        // objects while the other values must change neither.
        cont->setActive(false);
        auto* menu = w.add<FirstStart>(*w.rt.createObject("Menu"), "FirstStart");
        menu->startButton = start;
        menu->continueButton = cont;
        w.frames(1);
        // An empty optional never equals 1, so the row without a stored key expects no swap.
        const bool swapped = fs == 1;
        EXPECT_EQ(start->activeSelf(), !swapped);
        EXPECT_EQ(cont->activeSelf(), swapped);
    }
}

// A level shows when its L key is exactly 1 and its scene is in the build list: level 3 fails on
// its value of 2, level 4 on the build list. A mark depends on its LC key alone, so mark 4 shows
// although level 4 does not. L1 is not stored here; the chooser writes it itself.
TEST(ChooseLevelMenu, OpensLevelOneAndShowsOnlyLevelsAndMarksWhoseKeyIsOne) {
    FlowWorld w;
    // Level 4 is open in the save but not in this build (a level still being made).
    w.rt.scenes().setBuildList({"ChooseLevelScene", "Level1", "Level2", "Level3"});
    w.rt.prefs().setInt("L2", 1);
    w.rt.prefs().setInt("L3", 2);
    w.rt.prefs().setInt("L4", 1);
    w.rt.prefs().setInt("LC3", 1);
    w.rt.prefs().setInt("LC4", 1);
    std::vector<engine::GameObject*> levels, marks;
    for (const char* n : {"1", "2", "3", "4"}) {
        levels.push_back(w.rt.createObject(n));
        marks.push_back(w.rt.createObject(n));
    }
    // Everything starts hidden, so an object found active later was switched on by the chooser.
    for (auto* o : levels) o->setActive(false);
    for (auto* o : marks) o->setActive(false);
    engine::GameObject* holder = w.rt.createObject("Chooser");
    holder->setActive(false);  // fields first, as a scene file sets them
    auto* chooser = w.add<ChooseLevel>(*holder, "ChooseLevel");
    chooser->Levels = levels;
    chooser->LevelsCollection = marks;
    holder->setActive(true);
    EXPECT_EQ(w.rt.prefs().getInt("L1", 0), 1);  // when it is created
    w.frames(1);
    EXPECT_TRUE(levels[0]->activeSelf());
    EXPECT_TRUE(levels[1]->activeSelf());
    EXPECT_FALSE(levels[2]->activeSelf());
    EXPECT_FALSE(levels[3]->activeSelf()) << "a level not in the build is no way out";
    EXPECT_FALSE(marks[0]->activeSelf());
    EXPECT_FALSE(marks[1]->activeSelf());
    EXPECT_TRUE(marks[2]->activeSelf());
    EXPECT_TRUE(marks[3]->activeSelf());
}

// ---- level exits --------------------------------------------------------------------------

struct ExitWorld : MenuWorld {
    // The base is complete before the sound rig is built on it, so the runtime already exists. The
    // constructor also runs the exit's first frame, so whatever the exit records on entry is done
    // before a test body starts.
    explicit ExitWorld(const std::string& target) : sound(*this) {
        player = rt.createObject("Player");
        player->tag = "Player";
        other = rt.createObject("Crate");
        exit = add<Exit>(*rt.createObject("Exit"), "Exit");
        exit->sceneName = target;
        frames(1);
        // The stems play before any touch, so a test can tell an exit that stops them from one
        // that lets them go on.
        for (auto* stem : sound.stems()) stem->play();
    }
    // Calls the collision handler directly with only the other object filled in, so no physics
    // step or collider is needed.
    void touch(engine::GameObject* by) {
        engine::Collision2D c;
        c.gameObject = by;
        exit->onCollisionEnter(c);
    }
    flow_test::SoundRig sound;
    engine::GameObject* player = nullptr;
    engine::GameObject* other = nullptr;
    Exit* exit = nullptr;
};

// With target 3, entry stores CurrentLevel 2. The crate's touch changes nothing; the player's
// stores L3 as 1 and CurrentLevel as 3, then switches to Level3. The stems play on for target 3
// but stop for 21.
TEST(LevelExit, RecordsTheLevelOnEntryThenOpensAndSwitchesToTheNextOnThePlayersTouch) {
    struct Case {
        const char* target;
        int number;
        bool stemsStop;
    };
    for (const Case& c : {Case{"3", 3, false}, Case{"21", 21, true}}) {
        SCOPED_TRACE(c.target);
        ExitWorld w(c.target);
        EXPECT_EQ(w.onDisk("CurrentLevel"), std::optional<int>(c.number - 1));

        w.touch(w.other);
        // Two frames pass so that a switch wrongly requested by the crate would have time to show.
        w.frames(2);
        EXPECT_FALSE(w.rt.prefs().hasKey(std::string("L") + c.target));
        EXPECT_EQ(w.active(), "Menu");

        w.touch(w.player);
        for (auto* stem : w.sound.stems()) EXPECT_EQ(stem->isPlaying(), !c.stemsStop);
        // Both keys are read from disk before another frame runs, so the touch itself must save
        // them and not leave it to a later flush.
        EXPECT_EQ(w.onDisk(std::string("L") + c.target), std::optional<int>(1));
        EXPECT_EQ(w.onDisk("CurrentLevel"), std::optional<int>(c.number));
        w.frames(3);
        EXPECT_EQ(w.active(), std::string("Level") + c.target);
    }
}

// The whole text must be a number. "2a" and " 3" matter most, because a lenient parser such as
// std::stoi would accept them as 2 and 3.
TEST(LevelExit, AnExitWhoseTargetIsNotALevelNumberWritesNothing) {
    for (const char* bad : {"", "x2", "2a", " 3"}) {
        SCOPED_TRACE(bad);
        // The capture comes before the world because the world's constructor already runs a frame
        // in which the exit may report its target.
        engine::LogCapture log;
        ExitWorld w(bad);
        w.touch(w.player);
        w.frames(3);
        EXPECT_TRUE(log.contains("is not a level number", engine::LogLevel::Error));
        EXPECT_FALSE(w.rt.prefs().hasKey("CurrentLevel"));
        EXPECT_EQ(w.active(), "Menu");
        for (auto* stem : w.sound.stems()) EXPECT_TRUE(stem->isPlaying());
    }
}

// ---- comics -------------------------------------------------------------------------------

/// Pages with a disabled animator each, and the times (scaled seconds) they were enabled.
struct Pages {
    Pages(FlowWorld& w, int n) {
        for (int i = 0; i < n; ++i) {
            engine::GameObject* page = w.rt.createObject("Page" + std::to_string(i + 1));
            w.add<engine::Animator>(*page, "Animator")->setEnabled(false);
            objects.push_back(page);
        }
        // A time of -1 means not shown yet, so any recorded time, including 0, counts as shown.
        shownAt.assign(n, -1);
    }
    // Keeps only the first time each page is seen enabled. It has to be called after every frame
    // for exact times, and only while the pages' scene is active, since a switch can take the
    // objects away.
    void record(double now) {
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (shownAt[i] < 0 && objects[i]->getComponent<engine::Animator>()->enabled())
                shownAt[i] = now;
    }
    std::vector<engine::GameObject*> objects;
    std::vector<double> shownAt;
};

// The delays count from the start of the comic, not from the step before: page 3 appears at 2 s,
// ahead of page 2 at 3 s. The fifth delay belongs to no page; it opens Level1.
TEST(Comics, MovingComicStepsAtAbsoluteDelaysThenOpensTheFirstLevel) {
    MenuWorld w;
    Pages pages(w, 4);
    auto* comic = w.add<ComicMove>(*w.rt.createObject("Comic"), "ComicMove");
    comic->comics = pages.objects;
    comic->delays = {1, 3, 2, 3.5f, 4};
    std::string sceneAt4;
    // The limit of 300 frames is 5 s, enough for the 4 s comic, and ends the loop if the switch
    // never comes.
    for (int i = 0; i < 300 && w.active() == "Menu"; ++i) {
        w.frames(1);
        if (w.active() == "Menu") pages.record(w.rt.time().time());
    }
    const double expected[] = {1, 3, 2, 3.5};
    for (int i = 0; i < 4; ++i) {
        // A page may not appear early, and may be at most 0.05 s late, which is three frames.
        EXPECT_GE(pages.shownAt[i], expected[i]) << i;
        EXPECT_LE(pages.shownAt[i], expected[i] + 0.05) << i;
    }
    EXPECT_EQ(w.active(), "Level1");
    EXPECT_NEAR(w.rt.time().time(), 4.05, 0.03);
}

TEST(Comics, FadingComicPlaysTheComicTrackThenTheMenuTrackAndOpensTheStartMenu) {
    MenuWorld w;
    flow_test::SoundRig sound(w);
    w.frames(1);  // the manager's key table is ready long before any comic
    // Recording starts after the manager's first frame, so sound events from its start-up stay out
    // of the list checked below.
    TraceRecorder trace(w.rt);
    Pages pages(w, 5);
    auto* comic = w.add<ComicGradient>(*w.rt.createObject("Comic"), "ComicGradient");
    comic->comics = pages.objects;
    comic->delays = {0.5f, 1, 1.5f, 2, 2.5f, 3};
    for (int i = 0; i < 300 && w.active() == "Menu"; ++i) {
        w.frames(1);
        if (w.active() == "Menu") pages.record(w.rt.time().time());
    }
    // Page 1 must appear between 0.5 s and 0.56 s. The window leaves room for the frame that ran
    // before the comic was made.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(pages.shownAt[i], 0.5 * (i + 1) + 0.03, 0.03) << i;
    EXPECT_EQ(w.active(), "StartScene");
    std::vector<std::string> music;
    for (auto& e : trace.of("sound"))
        if (e.fields["kind"] == "music") music.push_back(e.fields["key"]);
    // The list must match exactly, so a track started twice or in the other order fails as well.
    EXPECT_EQ(music, (std::vector<std::string>{"6", "1"}));
}

// Four pages need five delays, the last one for the scene switch. With two, pages 1 and 2 appear,
// while pages 3 and 4 and the switch have no time set and do not happen. The 60 frames last 1 s,
// well past the final delay of 0.2 s.
TEST(Comics, AComicWithTooFewDelaysReportsItAndRunsTheStepsItHas) {
    MenuWorld w;
    engine::LogCapture log;
    Pages pages(w, 4);
    auto* comic = w.add<ComicMove>(*w.rt.createObject("Comic"), "ComicMove");
    comic->comics = pages.objects;
    comic->delays = {0.1f, 0.2f};
    w.frames(60);
    EXPECT_TRUE(log.contains("needs 4 pages and 5 delays", engine::LogLevel::Error));
    // One call at the end is enough here because only shown or not shown matters; the 0 is just a
    // value that differs from -1.
    pages.record(0);
    EXPECT_GE(pages.shownAt[0], 0);
    EXPECT_GE(pages.shownAt[1], 0);
    EXPECT_LT(pages.shownAt[2], 0);
    EXPECT_EQ(w.active(), "Menu");
}

// ---- logo ---------------------------------------------------------------------------------

TEST(LogoClock, EnterSoundAfterHalfASecondExitSoundAfterSixThenTheStartMenuAfterSeven) {
    MenuWorld w;
    engine::AudioService::install(w.rt);
    engine::GameObject* o = w.rt.createObject("Logo");
    auto* source = w.add<engine::AudioSourceComponent>(*o, "AudioSource");
    auto* logo = w.add<Logo>(*o, "Logo");
    logo->audioSource = source;
    logo->enterAudioClip = flow_test::silence("enter");
    logo->exitAudioClip = flow_test::silence("exit");
    double enterAt = -1, exitAt = -1, endAt = -1;
    for (int i = 0; i < 600 && w.active() == "Menu"; ++i) {
        w.frames(1);
        // The switch can happen inside the frame just run, and the logo may go with its scene, so
        // the loop must leave before it reads the logo's fields.
        if (w.active() != "Menu") break;
        const double now = w.rt.time().time();
        if (enterAt < 0 && logo->play1) {
            enterAt = now;
            EXPECT_EQ(source->oneShotCount(), 1);
        }
        if (exitAt < 0 && logo->play2) {
            exitAt = now;
            EXPECT_EQ(source->oneShotCount(), 1);  // the enter clip is long over
        }
        if (endAt < 0 && logo->end) endAt = now;
    }
    // Within two frames of 0.5 s, 6 s and 7 s (each countdown starts in the frame of the step
    // before it).
    EXPECT_NEAR(enterAt, 0.5, 0.034);
    EXPECT_NEAR(exitAt, 6.0, 0.034);
    EXPECT_NEAR(endAt, 7.0, 0.034);
    EXPECT_EQ(w.active(), "StartScene");
}

TEST(LogoClock, OnceOverTheLogoAsksForTheStartMenuEveryFrameUntilTheSwitchHappens) {
    FlowWorld w;
    w.scene("Menu", std::string("[") + flow_test::kCapturer + "]");
    w.buildList({"Menu"});  // "StartScene" cannot load, so the logo keeps asking
    w.start("Menu");
    auto* logo = w.add<Logo>(*w.rt.createObject("Logo"), "Logo");
    // The countdowns are set to run out at once, so the request is due from the first frame and
    // five frames give exactly five capture events.
    logo->sTime = -1;
    logo->lastTime = 0;
    logo->eTime = 0;
    TraceRecorder trace(w.rt);
    engine::LogCapture log;
    w.frames(5);
    EXPECT_EQ(trace.of("capture").size(), 5u);
}

// ---- links and quitting -------------------------------------------------------------------

TEST(OpenUrlButton, OpensOnlyNonEmptyWebLinks) {
    struct Case {
        const char* url;
        bool opened;
    };
    for (const Case& c : {Case{"https://example.org/resolute", true}, Case{"", false},
                          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false}}) {
        SCOPED_TRACE(c.url);
        FlowWorld w;
        std::vector<std::string> opened;
        // The opener is replaced by one that records the link, so no browser starts. An address
        // that is empty or has another scheme must be dropped before it gets here.
        w.rt.application().urlOpener = [&](const std::string& u) {
            opened.push_back(u);
            return true;
        };
        auto* link = w.add<OpenUrl>(*w.rt.createObject("Link"), "OpenUrl");
        link->url = c.url;
        engine::LogCapture log;
        link->Url();
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
    }
}

TEST(LevelManagerExit, AsksThePlatformToQuit) {
    FlowWorld w;
    // The manager is not handed the runtime, yet the request must reach this world's application,
    // so the world has to exist before the call.
    LevelManager::Instance().Exit();
    EXPECT_TRUE(w.rt.application().quitRequested);
}

}  // namespace
