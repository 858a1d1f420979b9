/*
 * Holds the shown ratio, the enable table and the pause flag, and announces changes. A new ratio
 * passes through SetResolutionRatio, including the start ratio from InitResolutonRatio: it checks
 * the table, stores the value, adjusts the music stems and then raises the event. Both setters
 * store before they raise, so a listener that reads the object during the event sees the new
 * value.
 */
#include "GameData.h"

#include <charconv>

#include "Audio/SoundManager.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"

GameData& GameData::Instance() {
    // Never deleted, so components that unsubscribe late in shutdown still reach a live object.
    static GameData* instance = new GameData();  // lives until the process ends
    return *instance;
}

GameData::GameData()
    : resolutionRatioEnable{{16, true}, {8, false}, {4, false}, {2, false}, {1, false}} {}

std::pair<int, bool>* GameData::entry(int ratio) {
    for (auto& e : resolutionRatioEnable)
        if (e.first == ratio) return &e;
    return nullptr;
}

const std::pair<int, bool>* GameData::entry(int ratio) const {
    for (auto& e : resolutionRatioEnable)
        if (e.first == ratio) return &e;
    return nullptr;
}

void GameData::SetResolutionRatio(int ratio) {
    const auto* e = entry(ratio);
    if (!e) {
        engine::log::error("只能设置分辨率为1,2,4,8,16之一，你设置了" + std::to_string(ratio));
        return;
    }
    if (!e->second) {
        engine::log::info("设置了暂时不能使用的值：" + std::to_string(ratio));
        return;
    }
    if (ratio == resolutionRatio) return;

    // With no ratio shown yet the listeners are told to take the new look at once.
    ResolutionRatioChangedEventArgs args;
    // Ratio 0 has no table entry, so the first ratio after a reset is sent as its own predecessor:
    // 0 to 16 goes out as 16, 16, while 16 to 8 goes out as 16, 8.
    args.PrevResolutionRatio = entry(resolutionRatio) ? resolutionRatio : ratio;
    args.CurResolutionRatio = ratio;
    resolutionRatio = ratio;
    changeMusicByResolutionRation(std::to_string(ratio));
    OnResolutionRatioChanged(args);
}

void GameData::InitResolutonRatio(const std::vector<int>& avaliableResolutionRatios,
                                  int startResolutionRatio) {
    // Without this reset, starting at the ratio already shown would end at the equality check in
    // SetResolutionRatio, and the new level's listeners would hear nothing.
    resolutionRatio = 0;
    for (auto& e : resolutionRatioEnable) e.second = false;
    for (int ratio : avaliableResolutionRatios) {
        auto* e = entry(ratio);
        if (!e) {
            engine::log::error("只能初始化分辨率为1,2,4,8,16之一，你设置了" +
                               std::to_string(ratio));
            // Stops before the start ratio is set: {16, 3, 8} leaves only 16 enabled, the ratio at
            // 0 and the listeners untold.
            return;
        }
        e->second = true;
    }
    // A start ratio missing from the list is turned down here too, and the ratio stays 0.
    SetResolutionRatio(startResolutionRatio);
}

void GameData::ChangeResolutionRatioEnable(int ratio) {
    if (auto* e = entry(ratio)) {
        e->second = true;
        return;
    }
    resolutionRatioEnable.emplace_back(ratio, true);
}

bool GameData::GetResolutionRatioEnable(int ratio) const {
    const auto* e = entry(ratio);
    return e && e->second;
}

void GameData::SetIsPause(bool pause) {
    if (pause == isPause) return;
    PauseStateChangedEventArgs args;
    args.IsPause = pause;
    isPause = pause;
    OnPauseStateChanged(args);
}

void GameData::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    engine::trace::event("ratio",
                         {{"prev", args.PrevResolutionRatio}, {"cur", args.CurResolutionRatio}});
    if (ResolutionRatioChangedEvent.hasHandlers()) ResolutionRatioChangedEvent.raise(this, args);
}

void GameData::OnPauseStateChanged(const PauseStateChangedEventArgs& args) {
    engine::trace::event("pause", {{"value", args.IsPause}});
    if (PauseStateChangedEvent.hasHandlers()) PauseStateChangedEvent.raise(this, args);
}

void GameData::changeMusicByResolutionRation(const std::string& ratio) {
    int value = 0;
    std::from_chars(ratio.data(), ratio.data() + ratio.size(), value);
    SoundManager* sound = SoundManager::Instance();
    if (!sound) return;  // no music in this run: nothing to follow the ratio
    // The higher the ratio, the more stems sound; ratio 1 keeps the flags it finds.
    auto apply = [sound](bool x16, bool x8, bool x4, bool x2) {
        // True means muted: at ratio 4 the stems 16 and 8 are muted while 4 and 2 sound.
        const std::pair<int, bool> stems[] = {{16, x16}, {8, x8}, {4, x4}, {2, x2}};
        for (auto [stem, muted] : stems) {
            if (muted)
                sound->MuteSound(stem);
            else
                sound->ReleaseMuteSound(stem);
        }
    };
    switch (value) {
        case 16:
            apply(false, false, false, false);
            break;
        case 8:
            apply(true, false, false, false);
            break;
        case 4:
            apply(true, true, false, false);
            break;
        case 2:
            apply(true, true, true, false);
            break;
        default:
            break;
    }
}
