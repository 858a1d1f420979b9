#include "app/save_notice.h"

#include "engine/core/runtime.h"
#include "engine/prefs/preference_store.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace app {

namespace {
// Above every canvas of the game's own scenes (their orders stay below a hundred).
constexpr int kSortingOrder = 1000;
constexpr float kFontSize = 34;
constexpr float kLineHeight = 48;
constexpr float kBottomMargin = 24;
}  // namespace

SaveNotice::SaveNotice(engine::Runtime& runtime) : runtime_(runtime) {
    if (!runtime.prefs().playerNotice().empty()) pending_.push_back(runtime.prefs().playerNotice());
    if (auto* settings = runtime.service<engine::SettingsStore>())
        if (!settings->playerNotice().empty()) pending_.push_back(settings->playerNotice());
}

void SaveNotice::onLateFrame() {
    const double now = runtime_.time().unscaledTime();
    if (shown_) {
        if (now - shownAt_ >= kShowSeconds) {
            runtime_.destroy(shown_);
            shown_ = nullptr;
        }
        return;
    }
    if (pending_.empty() || !runtime_.scenes().activeScene()) return;

    engine::GameObject* root = runtime_.createObject(kObjectName);
    runtime_.dontDestroyOnLoad(root);
    auto* canvas = root->addComponent<engine::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        engine::GameObject* line = runtime_.createObject("Line", root);
        auto* rect = line->addComponent<engine::RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 0};
        rect->pivot = {0.5f, 0};
        rect->sizeDelta = {-2 * kBottomMargin, kLineHeight};
        rect->anchoredPosition = {
            0, kBottomMargin + kLineHeight * static_cast<float>(pending_.size() - 1 - i)};
        auto* text = line->addComponent<engine::Text>();
        text->setText(pending_[i]);
        text->fontSize = kFontSize;
        text->color = {1, 0.92f, 0.55f, 1};
    }
    pending_.clear();
    shown_ = root;
    shownAt_ = now;
}

void SaveNotice::onObjectDestroyed(engine::GameObject& object) {
    if (&object == shown_) shown_ = nullptr;
}

}  // namespace app
