/*
 * Turns a click on the object's button into a scene change, picking the target from the
 * component's fields and the stored preferences. The first frame subscribes the click handler and
 * destruction removes it. Each scene change goes through switchTo, which needs a ScreenCapturer
 * instance and logs an error without one.
 */
#include "LoadScene.h"

#include "Audio/SoundManager.h"
#include "ScreenCapturer.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/ui/button.h"

static engine::Registration<LoadScene> loadSceneRegistration(
    "LoadScene", "Menu button that opens a scene (start, continue, chooser, menu)", [](auto& t) {
        t.field("sceneName", &LoadScene::sceneName, "the scene this button opens");
        t.field("rePlayMusic", &LoadScene::rePlayMusic,
                "play the menu track and stop the stems before opening StartScene");
        t.field("isContinue", &LoadScene::isContinue,
                "a ComicScene button that continues the level in progress");
        t.field("isChooseLevel", &LoadScene::isChooseLevel,
                "kept for scene data; a ComicScene button leads to the comic either way");
        t.op("OnClick", &LoadScene::OnClick);
        t.op("Exit", &LoadScene::Exit);
    });

void LoadScene::onFirstFrame() {
    button = gameObject().getComponent<engine::Button>();
    if (!button) {
        engine::log::error("LoadScene on \"" + gameObject().path() +
                           "\": there is no Button on the same object to listen to");
        return;
    }
    // The handler captures this, so the id is kept for onDestroyed to end the subscription with
    // the component.
    clickSub_ =
        button->clicked.subscribe([this](void*, const engine::Button::ClickArgs&) { OnClick(); });
}

void LoadScene::onDestroyed() {
    // The button can be gone before this component, so its event is touched only while it still
    // lives.
    if (button && !button->destroyed()) button->clicked.unsubscribe(clickSub_);
}

void LoadScene::switchTo(const std::string& target) {
    if (ScreenCapturer* c = ScreenCapturer::Instance())
        c->Do(target);
    else
        engine::log::error("LoadScene: no ScreenCapturer in the game; \"" + target +
                           "\" cannot open");
}

void LoadScene::OnClick() {
    // A quit button carries the component for its Exit operation only.
    if (sceneName.empty()) return;
    auto& prefs = runtime().prefs();
    if (sceneName == "StartScene" && rePlayMusic) {
        if (SoundManager* sound = SoundManager::Instance()) {
            sound->MusicPlayStr("1");
            sound->StopSound();
        }
    }
    if (sceneName == "ComicScene") {
        // FS at 0 or absent means the first start: it is set and control falls through to the last
        // switch, so even a continue button opens the comic this time.
        if (prefs.getInt("FS", 0) == 0) {
            prefs.setInt("FS", 1);
            prefs.save();
        } else if (isContinue) {
            // Absent, the level in progress reads as 0 against the chooser's bound and as the
            // first level to load.
            if (prefs.getInt("CurrentLevel", 0) >= kChooserFromLevel)
                switchTo("ChooseLevelScene");
            else
                switchTo("Level" + std::to_string(prefs.getInt("CurrentLevel", 1)));
            // A CurrentLevel of 8 has asked for Level8 and 9 for the chooser; going on would ask
            // for the comic as well.
            return;
        }
    }
    switchTo(sceneName);
}

void LoadScene::Exit() {
    runtime().application().quit();
}
