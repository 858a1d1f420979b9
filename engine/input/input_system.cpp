/*
 * Gathers device events, injected input and on-screen controls in one queue and turns them into
 * action changes when onInput drains it. Each control feeding an action is a source known by kind
 * and id: setSource adds, updates or removes it, and settle works out the action's value from
 * those present and raises callbacks if it changed. Opening and closing controllers happens at
 * once, outside the queue. Bindings set during the drain wait until it ends, because the code
 * applying an event holds references into the action list.
 */
#include "engine/input/input_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/controller_mappings.h"
#include "engine/input/link.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
// A callback that keeps injecting events must not hang the frame.
constexpr std::size_t kMaxEventsPerFrame = 10000;
constexpr float kAxisScale = 1.0f / 32767.0f;
// Replayed controller buttons come from a controller of their own: SDL never hands out a
// negative instance id.
constexpr std::int32_t kReplayController = -2;
// Indexed by StickBinding::stick, then 0 for x and 1 for y.
constexpr int kStickAxes[2][2] = {{SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY},
                                  {SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY}};

// Limits each axis on its own, not the length: (2, 1) becomes (1, 1), which is longer than 1.
Vec2 clampUnit(Vec2 v) {
    return {std::clamp(v.x, -1.0f, 1.0f), std::clamp(v.y, -1.0f, 1.0f)};
}

// Radial dead zone, rescaled so the response starts at 0 just outside it and reaches 1.
Vec2 applyDeadZone(Vec2 v, float deadZone) {
    float m = v.length();
    // As the dead zone is never negative, this also catches a length of 0 before the division by m
    // below.
    if (m <= deadZone) return {0, 0};
    // With a dead zone of 0.2, a tilt of (0.6, 0) gives 0.4 / 0.8 = 0.5, so the result is (0.5,
    // 0). The cap is for corners: (1, 1) has a length of about 1.41 and would otherwise come out
    // above 1.
    float scaled = std::min(1.0f, (m - deadZone) / (1.0f - deadZone));
    return v * (scaled / m);
}

bool contains(const std::vector<std::int32_t>& list, std::int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}
}  // namespace

InputSystem::InputSystem(Runtime& runtime) : runtime_(runtime) {
    input_link::playerInput();
    input_link::onScreenButton();
    queue_.reserve(256);
    keysDown_.reserve(16);
}

// The open handles belong to this object. disconnectController removes a handle from the list when
// it closes it, so none is closed twice.
InputSystem::~InputSystem() {
    for (auto* c : controllers_) SDL_GameControllerClose(c);
}

// ---- bindings and subscriptions -------------------------------------------------------------

bool InputSystem::loadBindings(const std::string& contentPath, std::string& error) {
    // Parsed into a set of its own, so a file with an error leaves the bindings in use as they
    // were.
    BindingSet set;
    if (!loadBindingsFile(runtime_, contentPath, set, error)) return false;
    setBindings(std::move(set));
    return true;
}

// Replaces the whole action list. Subscribers are carried over by action name, so they survive a
// rebind as long as the new set still has that name; those of a dropped action go with it. No
// callback is raised from here.
void InputSystem::setBindings(BindingSet bindings) {
    if (applying_) {
        // Rebinding from inside a callback: the actions being walked must stay; apply after.
        deferredBindings_ = std::make_unique<BindingSet>(std::move(bindings));
        // A further call during the same drain replaces the waiting set, so the last one wins.
        return;
    }
    std::vector<Action> next;
    next.reserve(bindings.actions.size());
    for (auto& def : bindings.actions) {
        Action a;
        // Looked up in the old list, which stays in place until the new one is complete.
        int old = find(def.name);
        if (old >= 0) a.callbacks = actions_[old].callbacks;
        a.def = std::move(def);
        next.push_back(std::move(a));
    }
    // Held controls are forgotten: every action starts at rest under the new bindings.
    keysDown_.clear();
    // Only the held buttons go; the last stick positions stay and count again with the next axis
    // event.
    for (auto& p : pads_) p.held.clear();
    actions_ = std::move(next);
}

BindingSet InputSystem::bindings() const {
    // A caller that has just rebound from a callback reads back what it set, although the actions
    // still run under the old bindings until the drain ends.
    if (deferredBindings_) return *deferredBindings_;
    BindingSet set;
    set.actions.reserve(actions_.size());
    for (const Action& a : actions_) set.actions.push_back(a.def);
    return set;
}

// One capture waits at a time: a new one replaces it, and an empty function cancels it.
void InputSystem::captureNextControl(std::function<void(const CapturedControl&)> fn) {
    capture_ = std::move(fn);
}

// Returns true if a waiting capture consumed the press, in which case the caller must not apply it
// to the actions.
bool InputSystem::takeCapture(CapturedControl::Kind kind, std::int32_t code) {
    if (!capture_) return false;
    // Cleared first: the receiver may start the next capture at once.
    auto fn = std::move(capture_);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
    // otherwise the test above could still find a capture waiting.
    capture_ = nullptr;
    fn(CapturedControl{kind, code});
    return true;
}

// Returns the first match or -1. The index is good only until the next rebind replaces the list.
int InputSystem::find(std::string_view action) const {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].def.name == action) return static_cast<int>(i);
    return -1;
}

bool InputSystem::hasAction(std::string_view action) const {
    return find(action) >= 0;
}

// An unknown name also reads as Button; hasAction tells the two cases apart.
ActionKind InputSystem::kindOf(std::string_view action) const {
    int i = find(action);
    return i < 0 ? ActionKind::Button : actions_[i].def.kind;
}

// Returns 0 when there is no such action, and the function is then dropped. The wrapper leaves out
// the sender argument that the event passes along.
SubscriptionId InputSystem::subscribe(std::string_view action,
                                      std::function<void(const InputContext&)> fn) {
    int i = find(action);
    if (i < 0) return 0;
    return actions_[i].callbacks.subscribe(
        [fn = std::move(fn)](void*, const InputContext& c) { fn(c); });
}

void InputSystem::unsubscribe(std::string_view action, SubscriptionId id) {
    int i = find(action);
    if (i >= 0) actions_[i].callbacks.unsubscribe(id);
}

// Shows the state as last settled: input that is still queued does not count until onInput applies
// it.
bool InputSystem::isPressed(std::string_view action) const {
    int i = find(action);
    return i >= 0 && actions_[i].pressed;
}

Vec2 InputSystem::value(std::string_view action) const {
    int i = find(action);
    return i < 0 ? Vec2{} : actions_[i].value;
}

// ---- feeding --------------------------------------------------------------------------------

void InputSystem::queue(const Pending& p) {
    // Pointer moves between two other events of the same pointer only need the last place.
    if (p.kind == Pending::Pointer && p.code == static_cast<int>(PointerPhase::Move) &&
        !queue_.empty()) {
        // Three moves in a row to (10, 5), (12, 6) and (15, 9) leave one entry at (15, 9). Only
        // the newest entry is looked at, so a move never slides past a press or release queued in
        // between.
        Pending& last = queue_.back();
        if (last.kind == Pending::Pointer && last.code == p.code && last.instance == p.instance) {
            last.v = p.v;
            return;
        }
    }
    queue_.push_back(p);
}

// A slot keeps its index as long as the finger is down, which makes it a stable pointer id. Free
// slots hold -1 and the lowest is reused first: if the finger in slot 0 lifts while slot 1 stays
// down, the next touch takes slot 0.
int InputSystem::fingerSlot(std::int64_t fingerId, bool create) {
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == fingerId) return static_cast<int>(i);
    if (!create) return -1;
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == -1) {
            fingers_[i] = fingerId;
            return static_cast<int>(i);
        }
    fingers_.push_back(fingerId);
    return static_cast<int>(fingers_.size() - 1);
}

Vec2 InputSystem::windowToScreen(Vec2 window) const {
    // The frame is letterboxed into the window: pointer positions are frame pixels.
    if (auto* r = runtime_.service<Renderer>()) return r->windowToScreen(window);
    return window;
}

void InputSystem::handleEvent(const SDL_Event& e) {
    Pending p{};
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat says nothing new, since holding is tracked from the first press to the
            // release.
            if (e.key.repeat) return;
            p.kind = Pending::Key;
            // The key code, not the scancode, because the bindings store what SDL_GetKeyFromName
            // returns.
            p.code = e.key.keysym.sym;
            p.down = e.type == SDL_KEYDOWN;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            p.kind = Pending::ControllerButton;
            p.instance = e.cbutton.which;
            p.code = e.cbutton.button;
            p.down = e.type == SDL_CONTROLLERBUTTONDOWN;
            break;
        case SDL_CONTROLLERAXISMOTION:
            p.kind = Pending::ControllerAxis;
            p.instance = e.caxis.which;
            p.code = e.caxis.axis;
            // SDL axes run from -32768 to 32767, so the lowest reading scales to about -1.00003
            // and needs the clamp.
            p.v = {std::clamp(e.caxis.value * kAxisScale, -1.0f, 1.0f), 0};
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device SDL passes a device index here; for a removed one the same field
            // holds the instance id.
            connectController(e.cdevice.which);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            disconnectController(e.cdevice.which);
            // The handle is closed at once, but the controller's sources are removed through the
            // queue, so that button and axis events queued before the removal are applied first
            // and cannot bring a source back afterwards.
            p.kind = Pending::ControllerGone;
            p.instance = e.cdevice.which;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            if (!mousePointer(e, p)) return;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (!fingerPointer(e, p)) return;
            break;
        case SDL_WINDOWEVENT:
            // Releases that happen while another window has the focus may not arrive here, so
            // whatever is held is let go when the focus is lost.
            if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return;
            p.kind = Pending::ReleaseKeys;
            break;
        default:
            return;
    }
    queue(p);
}

// Hot-plug: open at once so its first press already counts.
void InputSystem::connectController(int deviceIndex) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A controller can be announced twice, once by openControllers and once by SDL's own event.
    // The instance id shows that it is already open, and opening it again would add a second
    // handle.
    for (auto* c : controllers_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id && id >= 0) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) {
        controllers_.push_back(c);
        // SDL gives null for a controller without a name, which must not be appended to a string.
        const char* name = SDL_GameControllerName(c);
        log::info(std::string("controller connected: ") + (name ? name : "unnamed"));
    } else {
        log::warning(std::string("a controller was connected but could not be opened: ") +
                     SDL_GetError());
    }
}

void InputSystem::disconnectController(std::int32_t instance) {
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == instance) {
            SDL_GameControllerClose(*it);
            controllers_.erase(it);
            return;
        }
}

// The left button and plain motion; the mouse events SDL makes up from touches are left out,
// the fingers arrive on their own.
bool InputSystem::mousePointer(const SDL_Event& e, Pending& p) const {
    p.kind = Pending::Pointer;
    if (e.type == SDL_MOUSEMOTION) {
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
        p.code = static_cast<int>(PointerPhase::Move);
        p.v = windowToScreen({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        return true;
    }
    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
    p.code =
        static_cast<int>(e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up);
    p.v = windowToScreen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
    return true;
}

// Each finger is a pointer of its own (ids from 1; the mouse is 0).
bool InputSystem::fingerPointer(const SDL_Event& e, Pending& p) {
    // Only a finger going down may take a slot. A motion or release of an unknown finger gets -1
    // and is dropped.
    const int slot = fingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
    if (slot < 0) return false;
    // Finger positions are fractions of the window (of the frame without one).
    int ww = 0, wh = 0;
    if (SDL_Window* win = SDL_GetWindowFromID(e.tfinger.windowID)) SDL_GetWindowSize(win, &ww, &wh);
    if (ww > 0 && wh > 0) {
        p.v = windowToScreen({e.tfinger.x * ww, e.tfinger.y * wh});
    } else {
        Vec2 screen = UISystem::kDefaultScreen;
        if (auto* ui = runtime_.service<UISystem>()) screen = ui->screenSize();
        p.v = {e.tfinger.x * screen.x, e.tfinger.y * screen.y};
    }
    p.kind = Pending::Pointer;
    p.instance = slot + 1;
    p.code = static_cast<int>(e.type == SDL_FINGERDOWN ? PointerPhase::Down
                              : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                       : PointerPhase::Move);
    // Freed once the pointer id has been taken from the slot. A later touch may reuse the id, but
    // its press is queued behind this release.
    if (e.type == SDL_FINGERUP) fingers_[slot] = -1;
    return true;
}

// Returns false when headless or when SDL cannot start its controller support. True means that
// controllers can be used, not that one is plugged in.
bool InputSystem::openControllers(const std::vector<std::filesystem::path>& mappingFiles) {
    if (runtime_.application().headless) return false;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log::warning(std::string("game controllers are not available: ") + SDL_GetError());
        return false;
    }
    // Mappings first: a pad already plugged in is only a game controller once SDL knows it.
    for (const auto& file : mappingFiles) {
        std::error_code ec;
        // A path that is not a regular file is passed over without a warning, so callers may list
        // optional files. The error code overload keeps a failed lookup from throwing.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        const ControllerMappingsLoad load = addControllerMappings(file);
        if (!load.error.empty()) log::warning(load.error);
        for (const auto& problem : load.problems) log::warning(problem);
    }
    // Controllers present now also arrive as connection events; opening them here only makes
    // them usable from the first frame.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEADDED;
        e.cdevice.which = i;
        // Goes through the same path as a real connection. When SDL's own event for the device
        // arrives later, connectController finds the id already open and does nothing.
        handleEvent(e);
    }
    return true;
}

void InputSystem::injectMove(Vec2 v) {
    injectValue(kMoveAction, v);
}

// Injected values for one action share a single source: a new value replaces the last one and
// stays in force over the following frames until a zero vector removes it.
bool InputSystem::injectValue(std::string_view action, Vec2 v) {
    int i = find(action);
    if (i < 0 || actions_[i].def.kind != ActionKind::Vector) {
        log::error("no vector input action \"" + std::string(action) + "\" to feed");
        return false;
    }
    Pending p{};
    p.kind = Pending::SourceValue;
    p.source = SourceKind::Injected;
    p.action = i;
    p.v = clampUnit(v);
    queue(p);
    return true;
}

// Press and release are separate calls: the action stays held by this source until an injected
// release, even if a bound key is pressed and released meanwhile.
bool InputSystem::injectButton(std::string_view action, bool down) {
    int i = find(action);
    if (i < 0 || actions_[i].def.kind != ActionKind::Button) {
        log::error("no button input action \"" + std::string(action) + "\" to feed");
        return false;
    }
    Pending p{};
    p.kind = Pending::SourceButton;
    p.source = SourceKind::Injected;
    p.action = i;
    p.down = down;
    queue(p);
    return true;
}

// Takes the path of a real key press, so it acts through the bindings, can be taken by a waiting
// capture and is released when the window loses the focus.
bool InputSystem::injectKey(std::string_view name, bool down) {
    SDL_Keycode k = SDL_GetKeyFromName(std::string(name).c_str());
    if (k == SDLK_UNKNOWN) {
        log::error("unknown key name \"" + std::string(name) + "\"");
        return false;
    }
    Pending p{};
    p.kind = Pending::Key;
    p.code = k;
    p.down = down;
    queue(p);
    return true;
}

bool InputSystem::injectControllerButton(std::string_view name, bool down) {
    const SDL_GameControllerButton b =
        SDL_GameControllerGetButtonFromString(std::string(name).c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) {
        log::error("unknown controller button name \"" + std::string(name) + "\"");
        return false;
    }
    Pending p{};
    p.kind = Pending::ControllerButton;
    p.instance = kReplayController;
    p.code = b;
    p.down = down;
    queue(p);
    return true;
}

// The position is taken as frame pixels and is not converted from window coordinates as mouse
// events are.
void InputSystem::injectPointer(PointerPhase phase, float x, float y, int pointerId) {
    Pending p{};
    p.kind = Pending::Pointer;
    p.code = static_cast<int>(phase);
    p.instance = pointerId;
    p.v = {x, y};
    queue(p);
}

// The source id keeps on-screen controls apart: if two of them hold the same action, it goes to
// rest only after both are released. An unknown action or one of the wrong kind gives false
// without a log entry.
bool InputSystem::pressOnScreen(std::string_view action, std::uint64_t sourceId, bool down) {
    int i = find(action);
    if (i < 0 || actions_[i].def.kind != ActionKind::Button) return false;
    Pending p{};
    p.kind = Pending::SourceButton;
    p.source = SourceKind::OnScreen;
    p.action = i;
    p.sourceId = sourceId;
    p.down = down;
    queue(p);
    return true;
}

bool InputSystem::moveOnScreen(std::string_view action, std::uint64_t sourceId, Vec2 v) {
    int i = find(action);
    if (i < 0 || actions_[i].def.kind != ActionKind::Vector) return false;
    Pending p{};
    p.kind = Pending::SourceValue;
    p.source = SourceKind::OnScreen;
    p.action = i;
    p.sourceId = sourceId;
    // Not clamped here, because settle adds up the on-screen values first and clamps the sum.
    p.v = v;
    queue(p);
    return true;
}

// ---- applying -------------------------------------------------------------------------------

void InputSystem::onInput() {
    // From here until the queue is empty setBindings only stores its set, which keeps the action
    // references used below valid while callbacks run.
    applying_ = true;
    // Index loop: callbacks may queue more events (on-screen keys do); those apply now too.
    for (std::size_t i = 0; i < queue_.size() && i < kMaxEventsPerFrame; ++i) {
        // Copied out, because a callback may queue more input and make the vector move its
        // storage.
        Pending p = queue_[i];
        apply(p);
    }
    // Entries past the limit are dropped here, not kept for the next frame.
    queue_.clear();
    applying_ = false;
    // The flag has to be cleared before this, or setBindings would defer the set once more.
    if (deferredBindings_) {
        auto set = std::move(deferredBindings_);
        setBindings(std::move(*set));
    }
}

void InputSystem::apply(const Pending& p) {
    switch (p.kind) {
        case Pending::Key:
            // A captured press never reaches the actions; as the key is not marked held, its
            // release changes nothing either.
            if (p.down && !contains(keysDown_, p.code) && takeCapture(CapturedControl::Key, p.code))
                break;
            applyKey(p.code, p.down);
            break;
        case Pending::ControllerButton:
            if (p.down && !contains(pad(p.instance).held, p.code) &&
                takeCapture(CapturedControl::ControllerButton, p.code))
                break;
            applyControllerButton(p.instance, p.code, p.down);
            break;
        case Pending::ControllerAxis:
            applyAxis(p.instance, p.code, p.v.x);
            break;
        case Pending::ControllerGone:
            removeController(p.instance);
            break;
        case Pending::SourceButton:
            if (p.action < static_cast<int>(actions_.size()))
                setSource(actions_[p.action], p.source, p.sourceId, {1, 0}, p.down);
            break;
        case Pending::SourceValue:
            // A zero vector counts as no source at all, so returning a control to its centre
            // removes it.
            if (p.action < static_cast<int>(actions_.size()))
                setSource(actions_[p.action], p.source, p.sourceId, p.v, !(p.v == Vec2{}));
            break;
        case Pending::Pointer:
            if (auto* ui = runtime_.service<UISystem>()) {
                switch (static_cast<PointerPhase>(p.code)) {
                    case PointerPhase::Down:
                        ui->pointerDown(p.v, p.instance);
                        break;
                    case PointerPhase::Move:
                        ui->pointerMove(p.v, p.instance);
                        break;
                    case PointerPhase::Up:
                        ui->pointerUp(p.v, p.instance);
                        break;
                }
            }
            break;
        case Pending::ReleaseKeys: {
            // Walks a copy, since applyKey erases from keysDown_.
            std::vector<std::int32_t> held = keysDown_;
            for (auto k : held) applyKey(k, false);
            if (auto* ui = runtime_.service<UISystem>()) ui->releaseAllPointers();
            break;
        }
    }
}

// Updates the list of held keys first and the actions after it, because a vector action is worked
// out from all the keys held, this one included.
void InputSystem::applyKey(std::int32_t key, bool down) {
    auto it = std::find(keysDown_.begin(), keysDown_.end(), key);
    if (down == (it != keysDown_.end())) return;  // already in that state
    if (down)
        keysDown_.push_back(key);
    else
        keysDown_.erase(it);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        Action& a = actions_[i];
        if (a.def.kind == ActionKind::Button) {
            // Each key is a source of its own, identified by its code. With Space and W both bound
            // to one action, releasing Space leaves it pressed through W.
            if (contains(a.def.keys, key))
                setSource(a, SourceKind::Keys, static_cast<std::uint32_t>(key), {1, 0}, down);
            continue;
        }
        bool bound = false;
        for (auto& list : a.def.directionKeys) bound = bound || contains(list, key);
        if (!bound) continue;
        auto held = [&](int dir) {
            for (auto k : a.def.directionKeys[dir])
                if (contains(keysDown_, k)) return 1.0f;
            return 0.0f;
        };
        // All direction keys of an action form one source with id 0, worked out afresh from the
        // keys held. Left and right together give 1 - 1 = 0 and remove it; letting go of left then
        // gives +1 at once.
        Vec2 v{held(kRight) - held(kLeft), held(kUp) - held(kDown)};
        setSource(actions_[i], SourceKind::Keys, 0, v, !(v == Vec2{}));
    }
}

// Creates the record on first use, so events of an unknown controller need no setup. The reference
// lasts only until another pad is added or removed.
InputSystem::Pad& InputSystem::pad(std::int32_t instance) {
    for (auto& p : pads_)
        if (p.instance == instance) return p;
    pads_.push_back(Pad{instance, {}, {}});
    return pads_.back();
}

void InputSystem::applyControllerButton(std::int32_t instance, int button, bool down) {
    Pad& pd = pad(instance);
    bool wasDown = contains(pd.held, button);
    // A repeated press or release changes nothing.
    if (down == wasDown) return;
    if (down)
        pd.held.push_back(button);
    else
        std::erase(pd.held, button);
    // Packs the controller above the low 8 bits and the button into them: instance 3 with button 5
    // gives 3 * 256 + 5 = 773, and shifting right by 8 gives back 3, which removeController relies
    // on. The step through 32 bits keeps a negative instance from filling the upper half.
    const std::uint64_t id =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(instance)) << 8) |
        static_cast<std::uint64_t>(button);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        Action& a = actions_[i];
        if (a.def.kind == ActionKind::Button) {
            if (contains(a.def.buttons, button))
                setSource(a, SourceKind::ControllerButton, id, {1, 0}, down);
            continue;
        }
        bool bound = false;
        for (auto& list : a.def.directionButtons) bound = bound || contains(list, button);
        if (!bound) continue;
        Pad& now = pad(instance);
        auto held = [&](int dir) {
            for (int b : a.def.directionButtons[dir])
                if (contains(now.held, b)) return 1.0f;
            return 0.0f;
        };
        Vec2 v{held(kRight) - held(kLeft), held(kUp) - held(kDown)};
        // One source per controller, so the d-pads of two controllers are not added up; the
        // stronger one counts.
        setSource(a, SourceKind::Dpad, static_cast<std::uint32_t>(instance), v, !(v == Vec2{}));
    }
}

void InputSystem::applyAxis(std::int32_t instance, int axis, float value) {
    if (axis < 0 || axis >= 6) return;
    // An event carries a single axis, so the value is stored and the stick is then read as a pair,
    // with the other axis at its last known position.
    pad(instance).axes[axis] = value;
    for (auto& a : actions_) {
        if (a.def.kind != ActionKind::Vector) continue;
        for (const StickBinding& s : a.def.sticks) {
            if (axis != kStickAxes[s.stick][0] && axis != kStickAxes[s.stick][1]) continue;
            Pad& pd = pad(instance);
            // Controllers report y growing downwards; actions use y up.
            Vec2 raw{pd.axes[kStickAxes[s.stick][0]], 0.0f - pd.axes[kStickAxes[s.stick][1]]};
            Vec2 v = applyDeadZone(raw, s.deadZone);
            // The stick takes the lowest bit and the controller those above it: instance 3 with
            // the right stick gives 3 * 2 + 1 = 7, and removeController shifts right by 1 to get 3
            // again.
            std::uint64_t id =
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(instance)) << 1) |
                static_cast<std::uint64_t>(s.stick);
            setSource(a, SourceKind::Stick, id, v, !(v == Vec2{}));
        }
    }
}

// Drops the controller's state and every source it fed, found by undoing the id packing of
// applyControllerButton and applyAxis. Sources from keys, injection and on-screen controls stay,
// so an action also held by a key remains pressed.
void InputSystem::removeController(std::int32_t instance) {
    for (auto it = pads_.begin(); it != pads_.end(); ++it)
        if (it->instance == instance) {
            pads_.erase(it);
            break;
        }
    // The ids were built from the unsigned form, so the comparison has to use it too; a negative
    // instance would not match otherwise.
    const std::uint32_t inst = static_cast<std::uint32_t>(instance);
    for (auto& a : actions_) {
        bool changed = false;
        std::erase_if(a.sources, [&](const Source& s) {
            bool mine = (s.kind == SourceKind::ControllerButton && (s.id >> 8) == inst) ||
                        (s.kind == SourceKind::Dpad && s.id == inst) ||
                        (s.kind == SourceKind::Stick && (s.id >> 1) == inst);
            changed = changed || mine;
            return mine;
        });
        // Settled once after all its sources are gone, so an action fed by both a stick and a
        // d-pad reports at most one change.
        if (changed) settle(a);
    }
}

// Keeps at most one source for each pair of kind and id. Removing one that is not there is
// harmless: settle then finds nothing changed and raises nothing.
void InputSystem::setSource(Action& a, SourceKind kind, std::uint64_t id, Vec2 v, bool present) {
    auto it = std::find_if(a.sources.begin(), a.sources.end(),
                           [&](const Source& s) { return s.kind == kind && s.id == id; });
    if (present) {
        if (it == a.sources.end())
            a.sources.push_back({kind, id, v});
        else
            it->value = v;
    } else if (it != a.sources.end()) {
        a.sources.erase(it);
    }
    settle(a);
}

// Works the state out from all sources each time instead of adjusting it, so the order in which
// controls are pressed and released cannot leave an action stuck.
void InputSystem::settle(Action& a) {
    const bool wasPressed = a.pressed;
    const Vec2 was = a.value;
    if (a.def.kind == ActionKind::Button) {
        a.pressed = !a.sources.empty();
        a.value = a.pressed ? Vec2{1, 0} : Vec2{};
    } else {
        // The strongest source wins; on-screen keys add up first, so left and right cancel.
        Vec2 best{}, onScreen{};
        // The comparison is strict, so between equal lengths the source added first stays in
        // front. A key giving (1, 0) beats a stick at (0, 0.5), and the two are not mixed.
        for (const Source& s : a.sources) {
            if (s.kind == SourceKind::OnScreen)
                onScreen = onScreen + s.value;
            else if (s.value.length() > best.length())
                best = s.value;
        }
        onScreen = clampUnit(onScreen);
        // On-screen controls compete as one combined source and lose a tie against the others.
        if (onScreen.length() > best.length()) best = onScreen;
        a.value = best;
        a.pressed = !(best == Vec2{});
    }
    // Pressing a second key of an action already held ends here without a callback.
    if (a.pressed == wasPressed && a.value == was) return;
    InputContext c;
    // A view of the stored name, valid during the callbacks because the action list is not
    // replaced while the queue is applied.
    c.action = a.def.name;
    c.value = a.value;
    c.isPressed = a.pressed;
    c.time = runtime_.time().time();
    // A copy of the handler list: a callback may rebind the actions meanwhile.
    Event<InputContext> callbacks = a.callbacks;
    // A vector going from (0, 0) to (1, 0) raises Started and then Performed with the same value,
    // a change to (0.5, 0) raises Performed alone, and the return to zero raises Canceled.
    if (a.pressed && !wasPressed) {
        c.phase = InputContext::Started;
        callbacks.raise(this, c);
        c.phase = InputContext::Performed;
        callbacks.raise(this, c);
    } else if (a.pressed) {
        c.phase = InputContext::Performed;
        callbacks.raise(this, c);
    } else {
        c.phase = InputContext::Canceled;
        callbacks.raise(this, c);
    }
}

}  // namespace engine
