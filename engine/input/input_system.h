// The input service: named actions fed by the keyboard, game controllers (hot-plugged), the
// on-screen keys and replays, delivered as callbacks with a phase and a value.
//
// Every source goes through one queue: SDL events forwarded by the app (handleEvent) and the
// synthetic events of replays and tests (inject*) are queued as they come and applied in order
// in the input phase of the next frame (phase 2), so a replay line and the real key it stands
// for behave the same. Pointer events are passed on to UISystem in the same order.
//
// Phases (see input_context.h): a button action gives Started then Performed when its first
// control goes down and Canceled when its last control goes up; a vector action gives Started
// and Performed when it leaves zero, Performed on every change and Canceled (value zero) when
// it returns to zero. Key repeats are ignored. Losing the window focus releases every key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/service.h"
#include "engine/input/bindings.h"
#include "engine/input/input_context.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class Runtime;

enum class PointerPhase { Down, Move, Up };

/// A key or controller button press taken by a capture (see InputSystem::captureNextControl).
struct CapturedControl {
    enum Kind { Key, ControllerButton } kind = Key;
    std::int32_t code = 0;  // SDL key code, or SDL controller button
};

class InputSystem : public Service {
  public:
    /// The action replays drive with `move X Y`.
    static constexpr const char* kMoveAction = "Move";

    explicit InputSystem(Runtime& runtime);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    /// Loads the bindings file of the content root; on failure the old bindings stay.
    bool loadBindings(const std::string& contentPath, std::string& error);
    /// Replaces the bindings; subscriptions to actions that keep their name stay.
    void setBindings(BindingSet bindings);
    /// True if an action of that name is bound.
    bool hasAction(std::string_view action) const;
    /// The kind of an action (Button for unknown names).
    ActionKind kindOf(std::string_view action) const;
    /// The bindings in use, in action order.
    BindingSet bindings() const;

    /// Remapping: the next key or controller button press goes to `fn` instead of the actions
    /// (its release then changes nothing either); a new capture replaces a waiting one.
    void captureNextControl(std::function<void(const CapturedControl&)> fn);
    /// Stops waiting for a press.
    void cancelCapture() { capture_ = nullptr; }
    /// True while a capture waits for a press.
    bool capturing() const { return static_cast<bool>(capture_); }

    /// Adds a callback for an action; 0 when there is no such action.
    SubscriptionId subscribe(std::string_view action, std::function<void(const InputContext&)> fn);
    /// Removes a callback.
    void unsubscribe(std::string_view action, SubscriptionId id);
    /// True while a button action is held (or a vector action is away from zero).
    bool isPressed(std::string_view action) const;
    /// The current value of an action ((1, 0) for a held button).
    Vec2 value(std::string_view action) const;

    /// Queues an SDL event (keys, controller buttons and sticks, mouse, touch); controller
    /// connections and disconnections are handled at once.
    void handleEvent(const SDL_Event& event);
    /// Opens the controller subsystem, adds the mappings of those files that exist (in order,
    /// so a later file wins; bad lines are logged) and opens every connected controller (not
    /// headless).
    bool openControllers(const std::vector<std::filesystem::path>& mappingFiles = {});
    /// Number of controllers opened.
    int controllerCount() const { return static_cast<int>(controllers_.size()); }

    /// Replays: the move action's vector (each part clamped to [-1, 1]).
    void injectMove(Vec2 value);
    /// Replays and tests: a vector action's value; false for an unknown action.
    bool injectValue(std::string_view action, Vec2 value);
    /// Replays and tests: presses or releases a button action; false for an unknown action.
    bool injectButton(std::string_view action, bool down);
    /// Replays: a key by its SDL name, as the keyboard would; false for an unknown name.
    bool injectKey(std::string_view sdlKeyName, bool down);
    /// Replays: a controller button by its SDL name ("a", "dpdown", "start"), pressed on a
    /// controller of its own; false for an unknown name.
    bool injectControllerButton(std::string_view sdlButtonName, bool down);
    /// Replays: a pointer event in screen pixels (the frame; the window's own pixels when no
    /// letterbox applies), handed on to the interface.
    void injectPointer(PointerPhase phase, float x, float y, int pointerId = 0);

    /// On-screen keys: a held key drives a button action while held (one source per key id).
    bool pressOnScreen(std::string_view action, std::uint64_t sourceId, bool down);
    /// On-screen keys: a vector contribution while held (zero when released); held keys add up.
    bool moveOnScreen(std::string_view action, std::uint64_t sourceId, Vec2 value);

    /// Applies the queued events (phase 2).
    void onInput() override;

  private:
    enum class SourceKind : std::uint8_t {
        Keys,
        ControllerButton,
        Dpad,
        Stick,
        Injected,
        OnScreen
    };
    struct Source {
        SourceKind kind;
        std::uint64_t id;
        Vec2 value;
    };
    struct Action {
        ActionBindings def;
        Event<InputContext> callbacks;
        std::vector<Source> sources;
        bool pressed = false;
        Vec2 value;
    };
    struct Pending {
        enum Kind : std::uint8_t {
            Key,
            ControllerButton,
            ControllerAxis,
            ControllerGone,
            SourceButton,
            SourceValue,
            Pointer,
            ReleaseKeys
        } kind;
        SourceKind source = SourceKind::Injected;
        int action = -1;
        std::int32_t code = 0;      // key code, button, axis, pointer phase
        std::int32_t instance = 0;  // controller instance, pointer id
        std::uint64_t sourceId = 0;
        bool down = false;
        Vec2 v;
    };
    struct Pad {
        std::int32_t instance;
        float axes[6] = {0, 0, 0, 0, 0, 0};
        std::vector<int> held;
    };

    int find(std::string_view action) const;
    void queue(const Pending& p);
    void apply(const Pending& p);
    void applyKey(std::int32_t key, bool down);
    void applyControllerButton(std::int32_t instance, int button, bool down);
    void applyAxis(std::int32_t instance, int axis, float value);
    void removeController(std::int32_t instance);
    void setSource(Action& a, SourceKind kind, std::uint64_t id, Vec2 v, bool present);
    void settle(Action& a);
    bool takeCapture(CapturedControl::Kind kind, std::int32_t code);
    Pad& pad(std::int32_t instance);
    int fingerSlot(std::int64_t fingerId, bool create);
    Vec2 windowToScreen(Vec2 window) const;
    // Steps of handleEvent: the device changes, and the mouse and fingers as pointer events
    // (false when the event makes none).
    void connectController(int deviceIndex);
    void disconnectController(std::int32_t instance);
    bool mousePointer(const SDL_Event& e, Pending& p) const;
    bool fingerPointer(const SDL_Event& e, Pending& p);

    Runtime& runtime_;
    std::vector<Action> actions_;
    std::vector<Pending> queue_;
    std::vector<std::int32_t> keysDown_;
    std::vector<Pad> pads_;
    std::vector<_SDL_GameController*> controllers_;
    std::vector<std::int64_t> fingers_;  // slot i is pointer id i + 1; -1 when free
    bool applying_ = false;
    std::unique_ptr<BindingSet> deferredBindings_;
    std::function<void(const CapturedControl&)> capture_;
};

}  // namespace engine
