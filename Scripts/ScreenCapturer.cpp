/*
 * Turns a request for a scene switch into a captured picture followed by a load. Each Do overload
 * packs its target into one variant and starts DoCor, which waits for the end of the frame, takes
 * the picture and calls the AfterScreenCapture overload of LevelManager that fits the target. Do
 * therefore returns before anything is captured. The shared instance is claimed on creation and
 * given up on destruction.
 */
#include "ScreenCapturer.h"

#include "LevelManager.h"
#include "SurvivingInstance.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/trace.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_system.h"

namespace {
SurvivingInstance<ScreenCapturer> g_instance;

static engine::Registration<ScreenCapturer> reg(
    "ScreenCapturer",
    "Captures the screen before every scene switch; the first one survives scene loads",
    [](auto& t) {
        // The casts pick one Do overload for each op name; a bare &ScreenCapturer::Do would be
        // ambiguous.
        t.op("Do", static_cast<void (ScreenCapturer::*)()>(&ScreenCapturer::Do));
        t.op("DoScene",
             static_cast<void (ScreenCapturer::*)(const std::string&)>(&ScreenCapturer::Do));
        t.op("DoIndex", static_cast<void (ScreenCapturer::*)(int)>(&ScreenCapturer::Do));
    });
}  // namespace

ScreenCapturer* ScreenCapturer::Instance() {
    return g_instance.get();
}

void ScreenCapturer::onCreated() {
    g_instance.claim(*this);
}

void ScreenCapturer::onDestroyed() {
    // A duplicate being destroyed is not the instance, so this call leaves the surviving one
    // registered.
    g_instance.release(*this);
}

void ScreenCapturer::Do() {
    startTask(DoCor(Next{}));
}

void ScreenCapturer::Do(const std::string& sceneName) {
    startTask(DoCor(sceneName));
}

void ScreenCapturer::Do(int buildIndex) {
    startTask(DoCor(buildIndex));
}

std::shared_ptr<engine::Texture> ScreenCapturer::captureScreen() {
    if (auto* renderer = runtime().service<engine::Renderer>()) return renderer->captureScreen();
    // Nothing is drawn without a renderer: the picture is the screen's size and transparent.
    engine::Vec2 size = engine::UISystem::kDefaultScreen;
    if (auto* ui = runtime().service<engine::UISystem>()) size = ui->screenSize();
    return std::make_shared<engine::Texture>(static_cast<int>(size.x), static_cast<int>(size.y));
}

// The target is held by value because the task goes on after Do has returned, when the caller's
// scene name may no longer exist.
engine::Task ScreenCapturer::DoCor(Target target) {
    // Everything of this frame is drawn by then.
    co_await engine::EndOfFrame{};
    std::shared_ptr<engine::Texture> texture = captureScreen();
    engine::trace::event("capture", {{"width", texture->width()}, {"height", texture->height()}});
    LevelManager& manager = LevelManager::Instance();
    if (std::holds_alternative<std::string>(target))
        manager.AfterScreenCapture(std::move(texture), std::get<std::string>(target));
    else if (std::holds_alternative<int>(target))
        manager.AfterScreenCapture(std::move(texture), std::get<int>(target));
    else
        manager.AfterScreenCapture(std::move(texture));
}
