/*
 * Shows a panel with one of three pages and keeps its captions and sliders in line with the
 * settings, the renderer and the sound manager. Open starts on the general page, Back returns
 * there from the other two or closes the screen, and Close raises an event that the pause menu
 * uses to show its own panel again. The two display flags are read from the saved choice first,
 * and a toggle writes to both the renderer and the settings store. While the screen is open,
 * onFrame follows volume and language changes made elsewhere.
 */
#include "Menu/OptionsMenu.h"

#include "Audio/SoundManager.h"
#include "Menu/OnOffText.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/render/renderer.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/slider.h"
#include "engine/ui/string_table.h"
#include "engine/ui/text.h"

namespace {
engine::Registration<OptionsMenu> optionsMenuRegistration(
    "OptionsMenu", "The options screen: volumes, fullscreen, pixel scaling, controls", [](auto& t) {
        t.field("panel", &OptionsMenu::panel, "the whole screen (hidden at the start)")
            .field("generalPage", &OptionsMenu::generalPage, "the page of volumes and flags")
            .field("controlsPage", &OptionsMenu::controlsPage, "the page of remappable controls")
            .field("gamePage", &OptionsMenu::gamePage,
                   "the page of the language, the speedrun timer and the assists")
            .field("fullscreenLabel", &OptionsMenu::fullscreenLabel, "caption of the flag")
            .field("integerScalingLabel", &OptionsMenu::integerScalingLabel, "caption of the flag")
            .field("masterSlider", &OptionsMenu::masterSlider, "the master volume slider")
            .field("musicSlider", &OptionsMenu::musicSlider, "the music volume slider")
            .field("effectsSlider", &OptionsMenu::effectsSlider, "the effects volume slider")
            .field("ownsInput", &OptionsMenu::ownsInput,
                   "Back and Pause close the screen here (no pause menu routes them)");
        t.op("Open", &OptionsMenu::Open)
            .op("Close", &OptionsMenu::Close)
            .op("Back", &OptionsMenu::Back)
            .op("OnBackInput", &OptionsMenu::OnBackInput)
            .op("ShowControls", &OptionsMenu::ShowControls)
            .op("ShowGeneral", &OptionsMenu::ShowGeneral)
            .op("ShowGame", &OptionsMenu::ShowGame)
            .op("ToggleFullscreen", &OptionsMenu::ToggleFullscreen)
            .op("ToggleIntegerScaling", &OptionsMenu::ToggleIntegerScaling);
    });
}  // namespace

void OptionsMenu::onCreated() {
    refreshLabels();
}

bool OptionsMenu::isOpen() const {
    return panel && panel->activeSelf();
}

void OptionsMenu::Open() {
    if (!panel) return;
    panel->setActive(true);
    // Opening goes to the general page even if the screen was closed on another one. Captions and
    // sliders are brought up to date here because onFrame skips them while the screen is closed.
    showPage(Page::General);
    refreshLabels();
    syncSliders();
}

void OptionsMenu::Close() {
    // A second Close does nothing, so listeners hear of each closing once.
    if (!isOpen()) return;
    // Hiding the pages ends a wait for a key to remap (the controls page lets go of it).
    panel->setActive(false);
    // Raised after the panel is hidden, so a listener that asks isOpen already gets false.
    closed.raise(this, ClosedArgs{});
}

void OptionsMenu::Back() {
    if ((controlsPage && controlsPage->activeSelf()) || (gamePage && gamePage->activeSelf()))
        ShowGeneral();
    else
        Close();
}

void OptionsMenu::OnBackInput() {
    // Where a pause menu is present it calls Back itself; acting here as well could turn one press
    // into two steps, from the controls page straight out of the screen.
    if (ownsInput && isOpen()) Back();
}

void OptionsMenu::ShowControls() {
    showPage(Page::Controls);
}

void OptionsMenu::ShowGeneral() {
    showPage(Page::General);
}

void OptionsMenu::ShowGame() {
    showPage(Page::Game);
}

void OptionsMenu::showPage(Page page) {
    if (generalPage) generalPage->setActive(page == Page::General);
    if (controlsPage) controlsPage->setActive(page == Page::Controls);
    if (gamePage) gamePage->setActive(page == Page::Game);
}

bool OptionsMenu::fullscreenOn() const {
    auto* renderer = runtime().service<engine::Renderer>();
    const bool now = renderer && renderer->fullscreen();
    auto* settings = runtime().service<engine::SettingsStore>();
    // The saved choice wins over the renderer's state, which serves only as the default when
    // nothing is saved.
    return settings ? settings->getBool(engine::SettingsStore::kFullscreen, now) : now;
}

bool OptionsMenu::integerScalingOn() const {
    auto* renderer = runtime().service<engine::Renderer>();
    const bool now = renderer && renderer->integerScaling();
    auto* settings = runtime().service<engine::SettingsStore>();
    return settings ? settings->getBool(engine::SettingsStore::kIntegerScaling, now) : now;
}

void OptionsMenu::ToggleFullscreen() {
    // Worked out once, before anything changes. With nothing saved and a windowed renderer this is
    // true; asking again after setFullscreen would find fullscreen on and yield false.
    const bool on = !fullscreenOn();
    if (auto* renderer = runtime().service<engine::Renderer>()) renderer->setFullscreen(on);
    if (auto* settings = runtime().service<engine::SettingsStore>())
        settings->setBool(engine::SettingsStore::kFullscreen, on);
    // Must come after the store is written, since the caption is read back through fullscreenOn
    // and would otherwise show the old saved choice.
    refreshLabels();
}

void OptionsMenu::ToggleIntegerScaling() {
    const bool on = !integerScalingOn();
    if (auto* renderer = runtime().service<engine::Renderer>()) renderer->setIntegerScaling(on);
    if (auto* settings = runtime().service<engine::SettingsStore>())
        settings->setBool(engine::SettingsStore::kIntegerScaling, on);
    refreshLabels();
}

void OptionsMenu::refreshLabels() {
    engine::Runtime& rt = runtime();
    const auto* strings = rt.service<engine::StringTable>();
    labelsVersion_ = strings ? strings->version() : 0;
    if (fullscreenLabel)
        fullscreenLabel->setText(engine::StringTable::formatOf(
            rt, "options.fullscreen", "Fullscreen: {0}", {onOff(rt, fullscreenOn())}));
    if (integerScalingLabel)
        integerScalingLabel->setText(
            engine::StringTable::formatOf(rt, "options.pixelScaling", "Pixel-perfect scaling: {0}",
                                          {onOff(rt, integerScalingOn())}));
}

void OptionsMenu::syncSliders() {
    SoundManager* sound = SoundManager::Instance();
    if (!sound) return;
    // Set without notifying, so that copying the manager's volume into a slider does not count as
    // the player moving it and send the value back.
    if (masterSlider) masterSlider->setValueWithoutNotify(sound->ReturnVolumeMaster());
    if (musicSlider) musicSlider->setValueWithoutNotify(sound->ReturnVolumeMusic());
    if (effectsSlider) effectsSlider->setValueWithoutNotify(sound->ReturnVolumeEffect());
}

void OptionsMenu::onFrame() {
    if (!isOpen()) return;
    syncSliders();
    const auto* strings = runtime().service<engine::StringTable>();
    if (strings && strings->version() != labelsVersion_) refreshLabels();  // a new language
}
