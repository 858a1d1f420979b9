/*
 * Lets the player choose a ratio by dragging a handle or stepping it along a row of marks. Init
 * turns GameData's enable table into the marks' active flags, and selectable reads those flags
 * back, so Init has to run before the choices are right. Dragging only moves the handle; the ratio
 * changes on release, when the handle snaps to the nearest selectable mark. Stepping starts from
 * the ratio held in GameData, not from where the handle stands.
 */
#include "UIDragClamp.h"

#include <charconv>
#include <cmath>

#include "Audio/SoundManager.h"
#include "GameData.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace {
engine::Registration<UIDragClamp> uiDragClampRegistration(
    "UIDragClamp", "The ratio selector: a handle dragged or stepped along the ratio marks",
    [](auto& t) {
        t.field("ScaleRectTransforms", &UIDragClamp::ScaleRectTransforms,
                "the marks in left-to-right order, each named after its ratio (16, 8, 4, 2, 1)");
        t.op("Init", &UIDragClamp::Init)
            .op("ScaleUp", &UIDragClamp::ScaleUp)
            .op("ScaleDown", &UIDragClamp::ScaleDown)
            .op("setPosition", &UIDragClamp::setPosition);
    });
}  // namespace

// The whole name must parse as an integer: "16" gives 16, while "16x" or an empty name is logged
// and gives 0.
int UIDragClamp::ratioOf(const engine::RectTransform& mark) const {
    const std::string& name = mark.gameObject().name;
    int value = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (ec != std::errc() || end != name.data() + name.size()) {
        engine::log::error("UIDragClamp on \"" + gameObject().path() + "\": the mark \"" +
                           mark.gameObject().path() + "\" is not named after a ratio");
        return 0;
    }
    return value;
}

bool UIDragClamp::selectable(const engine::RectTransform& mark) const {
    const engine::GameObject& o = mark.gameObject();
    return o.name == "1" ? o.activeSelf() : !o.activeSelf();
}

// Looked up on first use, so a drag that comes before Init still finds the rectangle.
engine::RectTransform* UIDragClamp::handle() {
    if (!rt) rt = gameObject().getComponent<engine::RectTransform>();
    return rt;
}

void UIDragClamp::moveTo(engine::RectTransform& mark) {
    engine::RectTransform* h = handle();
    if (!h) return;
    engine::Vec3 p = h->position();
    p.x = mark.position().x;
    h->setPosition(p);
}

void UIDragClamp::playSound(const char* key) const {
    if (SoundManager* sound = SoundManager::Instance()) sound->SceneEffectPlayStr(key);
}

void UIDragClamp::Init() {
    initialised_ = true;
    GameData& data = GameData::Instance();
    // An enabled "8" is hidden here and a locked one shown, the reverse of "1"; selectable depends
    // on exactly this rule.
    for (engine::RectTransform* mark : ScaleRectTransforms) {
        if (!mark) continue;
        if (mark->gameObject().name == "1")
            mark->gameObject().setActive(data.GetResolutionRatioEnable(1));
        else
            mark->gameObject().setActive(!data.GetResolutionRatioEnable(ratioOf(*mark)));
    }
    rt = gameObject().getComponent<engine::RectTransform>();
    if (!ScaleRectTransforms.empty() && ScaleRectTransforms.front())
        moveTo(*ScaleRectTransforms.front());
}

// Clamps only x and relies on the marks being listed from left to right. With marks at 0, 100,
// 200, 300 and 400, an x of 450 becomes 300 and -20 becomes 0. With fewer than two marks, or a
// null one at either end of the range, the position passes through unchanged.
engine::Vec3 UIDragClamp::DragRangeLimit(engine::Vec3 position) const {
    const std::size_t n = ScaleRectTransforms.size();
    if (n < 2 || !ScaleRectTransforms[0] || !ScaleRectTransforms[n - 2]) return position;
    const float first = ScaleRectTransforms[0]->position().x;
    // The range ends at the next-to-last mark; the last is reached by a release or a step.
    const float last = ScaleRectTransforms[n - 2]->position().x;
    if (position.x < first)
        position.x = first;
    else if (position.x > last)
        position.x = last;
    return position;
}

void UIDragClamp::onBeginDrag(const engine::PointerEvent&) {}

void UIDragClamp::onDrag(const engine::PointerEvent& e) {
    engine::RectTransform* h = handle();
    if (!h) return;
    engine::Vec3 world;
    // If the pointer cannot be mapped onto the handle's rectangle, the handle stays where it is
    // for this event.
    if (!engine::UISystem::screenToWorldPointInRectangle(*h, e.position, e.camera, world)) return;
    engine::Vec3 p = h->position();
    p.x = DragRangeLimit(world).x;
    h->setPosition(p);
}

void UIDragClamp::onEndDrag(const engine::PointerEvent&) {
    engine::RectTransform* h = handle();
    if (!h) return;
    const float x = h->position().x;
    engine::RectTransform* kept = nullptr;
    float best = 0;
    for (engine::RectTransform* mark : ScaleRectTransforms) {
        if (!mark || !selectable(*mark)) continue;
        const float d = std::fabs(mark->position().x - x);
        if (!kept || d < best) {  // strictly nearer: of two equal marks the earlier stays
            kept = mark;
            best = d;
        }
    }
    if (!kept) return;  // no mark can be chosen: the handle stays where it was let go
    moveTo(*kept);
    const int ratio = ratioOf(*kept);
    // Read before SetResolutionRatio below, since the sound depends on the direction of the
    // change: from 16 to 8 plays "8", from 8 to 16 plays "7". Releasing on the current ratio plays
    // nothing.
    const int current = GameData::Instance().resolutionRatio;
    if (ratio > current)
        playSound("7");
    else if (ratio < current)
        playSound("8");
    GameData::Instance().SetResolutionRatio(ratio);
}

// Walks the marks in the chosen direction and takes the first selectable one beyond the current
// ratio's mark. With marks 16, 8, 4, 2, 1, a current ratio of 8 and 4 locked, a forward step
// passes 16 and 8, skips 4 and picks 2. If none is left, or no mark carries the current ratio,
// nothing moves or sounds.
void UIDragClamp::step(bool forward) {
    if (!initialised_) return;
    GameData& data = GameData::Instance();
    const int current = data.resolutionRatio;
    const int n = static_cast<int>(ScaleRectTransforms.size());
    bool passedCurrent = false;
    for (int k = 0; k < n; ++k) {
        engine::RectTransform* mark = ScaleRectTransforms[forward ? k : n - 1 - k];
        if (!mark) continue;
        if (passedCurrent && selectable(*mark)) {
            moveTo(*mark);
            data.SetResolutionRatio(ratioOf(*mark));
            playSound(forward ? "8" : "7");
            return;
        }
        // Tested after the selection above, so the current mark itself is not picked.
        if (ratioOf(*mark) == current) passedCurrent = true;
    }
}

void UIDragClamp::ScaleUp() {
    step(false);
}

void UIDragClamp::ScaleDown() {
    step(true);
}

// Names are compared as text, and a name without a mark leaves the handle where it is.
void UIDragClamp::setPosition(const std::string& ratio) {
    for (engine::RectTransform* mark : ScaleRectTransforms)
        if (mark && mark->gameObject().name == ratio) moveTo(*mark);
}
