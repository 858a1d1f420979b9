/*
 * Forwards debug button presses to the shared game objects and keeps no state of its own: the
 * ratio goes to GameData, pausing to GameController and restarting to LevelManager.
 */
#include "TESTBUTTON.h"

#include "GameController.h"
#include "GameData.h"
#include "LevelManager.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace {
engine::Registration<TESTBUTTON> testButtonRegistration(
    "TESTBUTTON", "Debug buttons: set a ratio, pause or resume, restart the level", [](auto& t) {
        t.op("Click", &TESTBUTTON::Click)
            .op("Pause", &TESTBUTTON::Pause)
            .op("RestartScene", &TESTBUTTON::RestartScene);
    });
}  // namespace

void TESTBUTTON::Click(int resolutionRatio) {
    GameData::Instance().SetResolutionRatio(resolutionRatio);
}

void TESTBUTTON::Pause(bool enable) {
    GameController* controller = GameController::Instance();
    // Instance() can be null here, so the press is logged and dropped instead of dereferencing it.
    if (!controller) {
        engine::log::error("TESTBUTTON: there is no GameController in this scene to pause");
        return;
    }
    controller->SetPause(enable);
}

void TESTBUTTON::RestartScene() {
    LevelManager::Instance().RestartScene();
}
