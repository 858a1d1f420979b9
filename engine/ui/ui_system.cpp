/*
 * Lays out the canvases, lists their graphics in drawing order and turns raw pointer positions
 * into events on objects. Layout runs from both onInput and onLateFrame, parents before children.
 * The list in items_ is rebuilt for each raycast and read from the back, so the graphic drawn last
 * is hit first. Each pointer id has a state that remembers the hovered, pressed, clicked and
 * dragged objects by id, because handlers may destroy objects between events. Handlers may also
 * call back into the pointer methods, so state is fetched again after events go out.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/graphic.h"
#include "engine/ui/link.h"
#include "engine/ui/mask.h"

namespace engine {

UISystem::UISystem(Runtime& runtime)
    : runtime_(runtime), fonts_(std::make_unique<FontCache>(runtime)) {
    ui_link::rectTransform();
    ui_link::canvas();
    ui_link::image();
    ui_link::text();
    ui_link::mask();
    ui_link::button();
    // ui_link::slider and ui_link::text are empty functions that sit beside static registrations.
    // Referring to them makes the linker take those object files from a static library; otherwise
    // the component types could go unregistered.
    ui_link::slider();
    // Space is set aside to avoid heap growth in ordinary frames; these sizes are not limits.
    pointers_.reserve(8);
    canvases_.reserve(16);
    canvasesInSceneOrder_.reserve(16);
    items_.reserve(256);
    chainA_.reserve(32);
    chainB_.reserve(32);
}

UISystem::~UISystem() = default;

void UISystem::setScreenSize(Vec2 pixels) {
    // An empty size is ignored and the last usable one stays. With a renderer present, the next
    // layout overwrites screen_ with its output size.
    if (pixels.x <= 0 || pixels.y <= 0) return;
    screen_ = pixels;
}

// ---- layout ---------------------------------------------------------------------------------

void UISystem::collectCanvases() {
    // The walk only when the graph changed; the order every time (a sorting order may change).
    if (canvasesVersion_ != runtime_.graphVersion()) {
        canvasesVersion_ = runtime_.graphVersion();
        canvasesInSceneOrder_.clear();
        runtime_.visitObjects([this](GameObject& o) {
            if (auto* c = o.getComponent<Canvas>(); c && c->isActiveAndEnabled() && c->isRoot())
                canvasesInSceneOrder_.push_back(c);
            return true;
        });
    }
    // The sort works on a copy, so equal orders fall back to scene order and not to the result of
    // an earlier sort.
    canvases_.assign(canvasesInSceneOrder_.begin(), canvasesInSceneOrder_.end());
    // Stable, so canvases of equal order keep scene order; an insertion sort, as stable_sort
    // takes a scratch buffer from the heap on every call and this runs several times a frame.
    for (std::size_t i = 1; i < canvases_.size(); ++i)
        for (std::size_t j = i;
             j > 0 && canvases_[j]->sortingOrder < canvases_[j - 1]->sortingOrder; --j)
            std::swap(canvases_[j], canvases_[j - 1]);
}

namespace {
// A parent is placed before its children because applyLayout reads the parent's current layout.
// Objects without a RectTransform are still descended into; inactive ones are skipped with all
// their children.
void layoutUnder(GameObject& o) {
    for (std::size_t i = 0; i < o.children().size(); ++i) {
        GameObject& ch = *o.children()[i];
        if (!ch.activeSelf()) continue;
        if (auto* rt = ch.getComponent<RectTransform>()) rt->applyLayout();
        layoutUnder(ch);
    }
}
}  // namespace

void UISystem::layout() {
    // Comes first because it refreshes screen_ from the renderer.
    connectRenderer();
    collectCanvases();
    for (Canvas* c : canvases_) {
        c->applyLayout();
        layoutUnder(c->gameObject());
    }
}

void UISystem::onInput() {
    layout();
}
// Picks up anchors written since the pass in onInput, such as those a slider sets while it is
// dragged.
void UISystem::onLateFrame() {
    layout();
}

// ---- hit testing ----------------------------------------------------------------------------

void UISystem::collectUnder(GameObject& o, const Rect& clip, bool clipped) {
    // An object's own graphics are listed before its children, so children draw over it and are
    // hit before it. They take the clip passed in, which means a mask on this object limits its
    // children but not itself.
    for (auto& c : o.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled())
            items_.push_back({g, clip, clipped});
    Rect childClip = clip;
    bool childClipped = clipped;
    if (auto* m = o.getComponent<Mask>(); m && m->isActiveAndEnabled()) {
        Rect r = m->clipRectWorld();
        // The outermost mask sets the clip and each nested one can only shrink it. Without a mask
        // above, clip holds no meaningful area and must not be intersected.
        childClip = clipped ? clip.intersect(r) : r;
        childClipped = true;
    }
    for (std::size_t i = 0; i < o.children().size(); ++i) {
        GameObject& ch = *o.children()[i];
        if (ch.activeSelf() && !ch.destroyed()) collectUnder(ch, childClip, childClipped);
    }
}

void UISystem::collectItems() {
    collectCanvases();
    items_.clear();
    for (Canvas* c : canvases_) collectUnder(c->gameObject(), {}, false);
}

// Finds the topmost graphic that takes hits. Window y runs down and world y runs up, so on a
// screen 600 high a point at y = 100 is tested at 500. The mask is checked in world space, the
// rectangle in its own local space.
GameObject* UISystem::raycast(Vec2 screenPoint) {
    collectItems();
    const Vec2 world{screenPoint.x, screen_.y - screenPoint.y};
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->raycastTarget) continue;
        if (it->clipped && !it->clip.contains(world)) continue;
        RectTransform& rt = g->rectTransform();
        if (rt.rect().contains(rt.worldToLocal(world))) return &g->gameObject();
    }
    return nullptr;
}

bool UISystem::screenToWorldPointInRectangle(RectTransform& rect, Vec2 screenPoint,
                                             const Camera* /*camera*/, Vec3& out) {
    // Overlay canvases only: their world space is window pixels with y up, so the plane of
    // any rectangle is met straight on; the rectangle gives the depth.
    Canvas* c = rect.rootCanvas();
    // Failure means only that there is no canvas. The point need not lie inside the rectangle, so
    // a drag that leaves a slider's track still gives a position.
    if (!c) return false;
    Vec2 screen = c->screenSize();
    out = {screenPoint.x, screen.y - screenPoint.y, rect.position().z};
    return true;
}

// ---- pointer events -------------------------------------------------------------------------

UISystem::PointerState& UISystem::pointer(int id) {
    for (auto& p : pointers_)
        if (p.id == id) return p;
    // Adding a state may move the others in memory, so a reference from an earlier call must be
    // fetched again after handlers have run.
    pointers_.push_back({});
    pointers_.back().id = id;
    return pointers_.back();
}

bool UISystem::isPointerHeld(int pointerId) const {
    for (auto& p : pointers_)
        if (p.id == pointerId) return p.held;
    return false;
}

// Climbs from the hit object to the nearest one with an enabled handler for any of the given
// kinds, so pressing a label can reach the button around it. An inactive or destroyed object on
// the way ends the search.
GameObject* UISystem::handlerObject(GameObject* from, std::uint32_t kinds) const {
    for (GameObject* o = from; o; o = o->parent()) {
        if (o->destroyed() || !o->activeInHierarchy()) return nullptr;
        for (auto& c : o->components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get());
                h && c->isActiveAndEnabled() && (h->pointerEvents() & kinds))
                return o;
    }
    return nullptr;
}

void UISystem::deliver(std::uint64_t objectId, PointerEventKind kind, const PointerEvent& e) {
    // Looked up at the moment of delivery, since an earlier handler may have removed the object.
    // Id 0 means no target.
    GameObject* o = objectId ? runtime_.objectById(objectId) : nullptr;
    if (!o || !o->activeInHierarchy()) return;
    // Index loop: a handler may add components to its object.
    for (std::size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        auto* h = dynamic_cast<PointerHandler*>(c);
        if (!h || !c->isActiveAndEnabled() || !(h->pointerEvents() & kind)) continue;
        switch (kind) {
            case kPointerDown:
                h->onPointerDown(e);
                break;
            case kPointerUp:
                h->onPointerUp(e);
                break;
            case kPointerClick:
                h->onPointerClick(e);
                break;
            case kBeginDrag:
                h->onBeginDrag(e);
                break;
            case kDrag:
                h->onDrag(e);
                break;
            case kEndDrag:
                h->onEndDrag(e);
                break;
            case kPointerEnter:
                h->onPointerEnter(e);
                break;
            case kPointerExit:
                h->onPointerExit(e);
                break;
            default:
                break;
        }
        // The handler may have destroyed or hidden its object; its remaining components then get
        // nothing.
        if (o->destroyed() || !o->activeInHierarchy()) return;
    }
}

PointerEvent UISystem::makeEvent(const PointerState& p, GameObject* hit) const {
    PointerEvent e;
    e.pointerId = p.id;
    e.position = p.position;
    e.pressPosition = p.pressPosition;
    e.hit = hit;
    // Comes from the state's press id, so pointerUp passes a copy taken before it clears that id.
    e.pressed = p.press ? runtime_.objectById(p.press) : nullptr;
    e.camera = nullptr;
    e.dragging = p.dragging;
    return e;
}

// Compares the ancestor chains of the old and new hits. Moving from a button's label to its icon
// exits the label and enters the icon, while the button is in both chains and gets neither event.
void UISystem::updateHover(PointerState& p, GameObject* hit) {
    std::uint64_t next = hit ? hit->id() : 0;
    if (next == p.hover) return;
    // Exit the objects under the old hit that are not under the new one, enter the others.
    chainA_.clear();
    chainB_.clear();
    for (GameObject* o = p.hover ? runtime_.objectById(p.hover) : nullptr; o; o = o->parent())
        chainA_.push_back(o);
    for (GameObject* o = hit; o; o = o->parent()) chainB_.push_back(o);
    // Stored before any delivery, so a handler that calls back in sees the new hover. p is not
    // used once delivery starts, because such a call may move the states.
    p.hover = next;
    std::vector<std::uint64_t> exits, enters;  // ids: handlers may destroy objects meanwhile
    for (GameObject* o : chainA_)
        if (std::find(chainB_.begin(), chainB_.end(), o) == chainB_.end()) exits.push_back(o->id());
    for (GameObject* o : chainB_)
        if (std::find(chainA_.begin(), chainA_.end(), o) == chainA_.end())
            enters.push_back(o->id());
    PointerEvent e = makeEvent(p, hit);
    for (auto id : exits) deliver(id, kPointerExit, e);
    for (auto id : enters) deliver(id, kPointerEnter, e);
}

void UISystem::pointerDown(Vec2 position, int pointerId) {
    PointerState* p = &pointer(pointerId);
    if (p->held) {
        pointerUp(position, pointerId);  // a second press without a release ends the first
        p = &pointer(pointerId);
    }
    p->position = p->pressPosition = position;
    GameObject* hit = raycast(position);
    updateHover(*p, hit);
    p = &pointer(pointerId);
    p->held = true;
    p->dragging = false;
    // The three targets are searched separately, so one press can click a button and drag a panel
    // around it.
    GameObject* down = handlerObject(hit, kPointerDown);
    GameObject* click = handlerObject(hit, kPointerClick);
    GameObject* drag = handlerObject(hit, kDragEvents);
    // With no press handler the click target counts as pressed. deliver still checks kinds, so it
    // gets no kPointerDown it did not ask for.
    p->press = down ? down->id() : (click ? click->id() : 0);
    p->click = click ? click->id() : 0;
    p->drag = drag ? drag->id() : 0;
    PointerEvent e = makeEvent(*p, hit);
    e.pressed = runtime_.objectById(p->press);
    deliver(p->press, kPointerDown, e);
    // Without a threshold the drag begins on the press itself, through a move of zero length.
    if (dragThreshold_ <= 0) pointerMove(position, pointerId);
}

void UISystem::pointerMove(Vec2 position, int pointerId) {
    PointerState* p = &pointer(pointerId);
    Vec2 delta = position - p->position;
    p->position = position;
    GameObject* hit = raycast(position);
    updateHover(*p, hit);
    p = &pointer(pointerId);
    if (!p->held || !p->drag) return;
    if (!p->dragging) {
        // Measured from the press and not from the last move: with a threshold of 10, an offset of
        // (6, 8) has length 10 and starts the drag.
        if ((position - p->pressPosition).length() < dragThreshold_) return;
        p->dragging = true;
        // A drag taken by another object cancels the click; an object that handles both keeps it.
        if (p->drag != p->click) p->click = 0;
        PointerEvent e = makeEvent(*p, hit);
        e.delta = delta;
        deliver(p->drag, kBeginDrag, e);
        p = &pointer(pointerId);
    }
    // The move that begins a drag also sends its first kDrag. If the begin handler ended the
    // press, p->drag is now 0 and deliver does nothing.
    PointerEvent e = makeEvent(*p, hit);
    e.delta = delta;
    deliver(p->drag, kDrag, e);
}

void UISystem::pointerUp(Vec2 position, int pointerId) {
    PointerState* p = &pointer(pointerId);
    Vec2 delta = position - p->position;
    p->position = position;
    GameObject* hit = raycast(position);
    if (p->held) {
        PointerState s = *p;  // handlers may press again; act on this press as it was
        // Cleared before any handler runs, so a new press made by a handler is not wiped
        // afterwards. Events go out as up, click, then end of drag.
        p->held = false;
        p->dragging = false;
        p->press = p->click = p->drag = 0;
        PointerEvent e = makeEvent(s, hit);
        e.delta = delta;
        e.pressed = s.press ? runtime_.objectById(s.press) : nullptr;
        deliver(s.press, kPointerUp, e);
        GameObject* clickNow = handlerObject(hit, kPointerClick);
        // A click needs the release to resolve to the same click handler as the press, though the
        // graphics hit may differ.
        if (s.click && clickNow && clickNow->id() == s.click) deliver(s.click, kPointerClick, e);
        if (s.dragging) deliver(s.drag, kEndDrag, e);
    }
    // A lifted finger hovers nothing; the mouse stays where it is.
    updateHover(pointer(pointerId), pointerId == 0 ? raycast(position) : nullptr);
}

void UISystem::releaseAllPointers() {
    // Each pointer is released where it was last seen, with the usual events, which can include a
    // click. Indexing copes with handlers that add pointers.
    for (std::size_t i = 0; i < pointers_.size(); ++i)
        if (pointers_[i].held) pointerUp(pointers_[i].position, pointers_[i].id);
}

}  // namespace engine
