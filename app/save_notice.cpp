/*
 * Collects notice strings at construction, then builds one canvas for all of them in the first
 * late frame that has an active scene. The root object survives scene changes and is held in
 * shown_, which also picks the path each frame takes: while it is set only the clock is checked,
 * otherwise pending lines are looked for.
 */
#include "app/save_notice.h"

#include "engine/core/runtime.h"
#include "engine/prefs/preference_store.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace app {

namespace {
// Above every canvas of the game's own scenes (their orders stay below a hundred).
constexpr int kSortingOrder = 1000;
constexpr float kFontSize = 34;
constexpr float kLineHeight = 48;
constexpr float kPadding = 12;
}  // namespace

SaveNotice::SaveNotice(engine::Runtime& runtime) : runtime_(runtime) {
    // The stores are read only here, so a notice raised later is not picked up; the preference
    // line comes before the settings line.
    if (!runtime.prefs().playerNotice().empty()) pending_.push_back(runtime.prefs().playerNotice());
    if (auto* settings = runtime.service<engine::SettingsStore>())
        if (!settings->playerNotice().empty()) pending_.push_back(settings->playerNotice());
}

void SaveNotice::onLateFrame() {
    // Unscaled, so pausing or slowing the game does not stretch the display time.
    const double now = runtime_.time().unscaledTime();
    if (shown_) {
        if (now - shownAt_ >= kShowSeconds) {
            runtime_.destroy(shown_);
            shown_ = nullptr;
        }
        return;
    }
    // Returning here keeps pending_ intact, so the notices wait for a scene.
    if (pending_.empty() || !runtime_.scenes().activeScene()) return;

    engine::GameObject* root = runtime_.createObject(kObjectName);
    runtime_.dontDestroyOnLoad(root);
    auto* canvas = root->addComponent<engine::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    // A dark band across the top of the screen, above any scene's own interface.
    const float bandHeight = kLineHeight * static_cast<float>(pending_.size()) + 2 * kPadding;
    engine::GameObject* band = runtime_.createObject("Band", root);
    auto* bandRect = band->addComponent<engine::RectTransform>();
    bandRect->anchorMin = {0, 1};
    bandRect->anchorMax = {1, 1};
    bandRect->pivot = {0.5f, 1};
    bandRect->sizeDelta = {0, bandHeight};
    bandRect->anchoredPosition = {0, 0};
    band->addComponent<engine::Image>()->color = {0, 0, 0, 0.7f};
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        engine::GameObject* line = runtime_.createObject("Line", band);
        auto* rect = line->addComponent<engine::RectTransform>();
        rect->anchorMin = {0, 1};
        rect->anchorMax = {1, 1};
        rect->pivot = {0.5f, 1};
        rect->sizeDelta = {-2 * kPadding, kLineHeight};
        // Pivot and anchors sit at the top edge, so y runs downwards: the first line is at -12,
        // the second at -12 - 48 = -60.
        rect->anchoredPosition = {0, -kPadding - kLineHeight * static_cast<float>(i)};
        auto* text = line->addComponent<engine::Text>();
        text->setText(pending_[i]);
        text->fontSize = kFontSize;
        text->color = {1, 0.92f, 0.55f, 1};
    }
    // Emptied so that the band is not built again once shown_ goes back to null.
    pending_.clear();
    shown_ = root;
    shownAt_ = now;
}

void SaveNotice::onObjectDestroyed(engine::GameObject& object) {
    // Covers the root being destroyed before its time is up; a stale pointer would otherwise be
    // passed to destroy().
    if (&object == shown_) shown_ = nullptr;
}

}  // namespace app
