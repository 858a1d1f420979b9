#include "Menu/PauseMenu.h"

#include "GameController.h"
#include "LevelManager.h"
#include "Menu/OptionsMenu.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"

namespace {
engine::Registration<PauseMenu> pauseMenuRegistration(
    "PauseMenu", "The pause menu: resume, restart, options, back to the start menu, quit",
    [](auto& t) {
        t.field("panel", &PauseMenu::panel, "the menu's panel (hidden at the start)")
            .field("options", &PauseMenu::options, "the options screen opened from the menu")
            .field("startScene", &PauseMenu::startScene, "the scene of the start menu");
        t.op("Toggle", &PauseMenu::Toggle)
            .op("OnBackInput", &PauseMenu::OnBackInput)
            .op("Open", &PauseMenu::Open)
            .op("Resume", &PauseMenu::Resume)
            .op("Restart", &PauseMenu::Restart)
            .op("OpenOptions", &PauseMenu::OpenOptions)
            .op("BackToStart", &PauseMenu::BackToStart)
            .op("QuitGame", &PauseMenu::QuitGame);
    });
}  // namespace

void PauseMenu::onCreated() {
    if (panel) panel->setActive(false);
    if (options)
        optionsClosed_ = options->closed.subscribe(
            [this](void*, const OptionsMenu::ClosedArgs&) { onOptionsClosed(); });
}

void PauseMenu::onDestroyed() {
    if (options && !options->destroyed()) options->closed.unsubscribe(optionsClosed_);
}

bool PauseMenu::isOpen() const {
    return (panel && panel->activeSelf()) || inOptions_;
}

bool PauseMenu::pauseLevel(bool pause) {
    if (GameController* controller = GameController::Instance()) {
        controller->SetPause(pause);
        return true;
    }
    if (pause) {
        engine::log::error("PauseMenu on \"" + gameObject().path() +
                           "\": there is no GameController in this scene, so it cannot pause");
        return false;
    }
    // Nothing to resume through, but the next scene must not start frozen.
    runtime().time().setTimeScale(1.0f);
    return true;
}

void PauseMenu::Toggle() {
    if (leaving_) return;
    if (inOptions_ && options)
        options->Back();  // the options close step by step; the menu comes back after them
    else if (isOpen())
        Resume();
    else
        Open();
}

void PauseMenu::OnBackInput() {
    if (isOpen()) Toggle();
}

void PauseMenu::Open() {
    if (leaving_ || isOpen() || !panel) return;
    if (!pauseLevel(true)) return;
    panel->setActive(true);
}

void PauseMenu::Resume() {
    if (panel) panel->setActive(false);
    if (inOptions_ && options) {
        inOptions_ = false;  // first, so the closing options do not bring the menu back
        options->Close();
    }
    pauseLevel(false);
}

void PauseMenu::OpenOptions() {
    if (leaving_ || !options || !panel || !panel->activeSelf()) return;
    inOptions_ = true;
    panel->setActive(false);
    options->Open();
}

void PauseMenu::onOptionsClosed() {
    if (!inOptions_) return;
    inOptions_ = false;
    if (panel && !leaving_) panel->setActive(true);
}

void PauseMenu::leave() {
    leaving_ = true;
    // Hidden now, the menu is not in the picture the scene switch captures at the frame's end.
    Resume();
    startTask(allowAgainIfStillHere());
}

engine::Task PauseMenu::allowAgainIfStillHere() {
    // The switch captures at the end of this frame and loads at the start of the next one; a
    // menu still here after that saw the switch fail (already reported) and serves again.
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    leaving_ = false;
}

void PauseMenu::Restart() {
    if (leaving_) return;
    leave();
    LevelManager::Instance().RestartScene();
}

void PauseMenu::BackToStart() {
    if (leaving_) return;
    leave();
    LevelManager::Instance().SwitchScene(startScene);
}

void PauseMenu::QuitGame() {
    if (leaving_) return;
    // Progress is already saved as it is made; the store is flushed at the frame's end.
    runtime().application().quit();
}
