#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/animation/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

namespace {
// Frame boundaries computed from accumulated time land a hair early; this keeps frame k at
// time k / rate from showing as frame k-1.
constexpr double kFrameEpsilon = 1e-6;

const std::string& emptyName() {
    static const std::string empty;
    return empty;
}
}  // namespace

static Registration<Animator> animatorRegistration(
    "Animator", "Plays an animator controller and drives the object's sprite renderer",
    [](auto& t) {
        t.field("controller", &Animator::controller,
                "content path of the controller file (e.g. animation/player.controller.json)");
        t.field("speed", &Animator::speed, "playback speed multiplier for every state");
        t.opCustom("Play", OpArg::Kind::String,
                   [](Animator& a, const OpArg& arg) { a.play(arg.s); });
        t.opCustom("SetTrigger", OpArg::Kind::String,
                   [](Animator& a, const OpArg& arg) { a.setTrigger(arg.s); });
        t.opCustom("ResetTrigger", OpArg::Kind::String,
                   [](Animator& a, const OpArg& arg) { a.resetTrigger(arg.s); });
    });

// ---- set-up ----------------------------------------------------------------------------------

void Animator::onCreated() {
    if (auto* system = runtime().service<AnimationSystem>()) {
        system->add(this);
        registered_ = true;
    } else {
        log::error("Animator on \"" + gameObject().path() +
                   "\": no AnimationSystem is installed, so it will not play");
    }
    if (!controller.empty() && !ctrl_) setController(controller);
}

void Animator::onEnable() {
    // Whatever cleared or changed the sprite while the animator was off, it shows its frame again.
    if (ctrl_) applyFrame();
}

void Animator::onDestroyed() {
    if (!registered_) return;
    if (auto* system = runtime().service<AnimationSystem>()) system->remove(this);
    registered_ = false;
}

bool Animator::setController(const std::string& contentPath) {
    std::string error;
    const bool reported = runtime().assets().hasFailed<AnimatorController>(contentPath);
    auto asset = runtime().assets().get<AnimatorController>(contentPath, error);
    if (!asset) {
        // One broken controller is one error, however many animators play it.
        if (!reported) log::error("Animator on \"" + gameObject().path() + "\": " + error);
        return false;
    }
    controller = contentPath;
    setController(std::shared_ptr<const AnimatorController>(std::move(asset)));
    return true;
}

void Animator::setController(std::shared_ptr<const AnimatorController> asset) {
    ctrl_ = std::move(asset);
    values_.clear();
    warned_.clear();
    state_ = -1;
    ++generation_;
    frameUntil_ = 0;
    alphaParameter_ = ctrl_ ? ctrl_->alphaParameter : -1;
    if (!ctrl_) return;
    values_.resize(ctrl_->parameters.size());
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const AnimatorParameter& p = ctrl_->parameters[i];
        values_[i] = {p.defaultBool, p.defaultInt, p.defaultFloat};
    }
    enter(ctrl_->defaultState);
    if (isActiveAndEnabled()) applyFrame();
}

// ---- parameters ------------------------------------------------------------------------------

int Animator::parameterCount() const {
    return ctrl_ ? static_cast<int>(ctrl_->parameters.size()) : 0;
}

const AnimatorParameter& Animator::parameter(int index) const {
    static const AnimatorParameter none{"", AnimatorParameterKind::Trigger};
    if (index < 0 || index >= parameterCount()) {
        log::error("Animator on \"" + gameObject().path() + "\": no parameter at index " +
                   std::to_string(index) + " (it has " + std::to_string(parameterCount()) + ")");
        return none;
    }
    return ctrl_->parameters[index];
}

bool Animator::firstWarning(std::string_view key) const {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return false;
    warned_.emplace_back(key);
    return true;
}

void Animator::warn(const std::string& message) const {
    log::warning("Animator on \"" + gameObject().path() + "\": " + message);
}

int Animator::lookup(std::string_view name, AnimatorParameterKind kind, bool forWriting) const {
    // Messages are built only for the first warning: game code may repeat a bad call every frame.
    if (!ctrl_) {
        if (firstWarning(name))
            warn("no controller, so parameter \"" + std::string(name) + "\" is ignored");
        return -1;
    }
    int i = ctrl_->parameterIndex(name);
    if (i < 0) {
        if (firstWarning(name))
            warn("no parameter \"" + std::string(name) + "\" in " + ctrl_->file);
        return -1;
    }
    AnimatorParameterKind actual = ctrl_->parameters[i].kind;
    bool readTrigger = !forWriting && kind == AnimatorParameterKind::Bool &&
                       actual == AnimatorParameterKind::Trigger;
    if (actual != kind && !readTrigger) {
        if (firstWarning(name))
            warn("parameter \"" + std::string(name) + "\" is a " + parameterKindName(actual) +
                 ", not a " + parameterKindName(kind));
        return -1;
    }
    return i;
}

void Animator::setBool(std::string_view name, bool value) {
    if (int i = lookup(name, AnimatorParameterKind::Bool, true); i >= 0) values_[i].b = value;
}
bool Animator::getBool(std::string_view name) const {
    int i = lookup(name, AnimatorParameterKind::Bool, false);
    return i >= 0 && values_[i].b;
}
void Animator::setInteger(std::string_view name, int value) {
    if (int i = lookup(name, AnimatorParameterKind::Int, true); i >= 0) values_[i].i = value;
}
int Animator::getInteger(std::string_view name) const {
    int i = lookup(name, AnimatorParameterKind::Int, false);
    return i >= 0 ? values_[i].i : 0;
}
void Animator::setFloat(std::string_view name, float value) {
    if (int i = lookup(name, AnimatorParameterKind::Float, true); i >= 0) values_[i].f = value;
}
float Animator::getFloat(std::string_view name) const {
    int i = lookup(name, AnimatorParameterKind::Float, false);
    return i >= 0 ? values_[i].f : 0.0f;
}
void Animator::setTrigger(std::string_view name) {
    if (int i = lookup(name, AnimatorParameterKind::Trigger, true); i >= 0) values_[i].b = true;
}
void Animator::resetTrigger(std::string_view name) {
    if (int i = lookup(name, AnimatorParameterKind::Trigger, true); i >= 0) values_[i].b = false;
}

// ---- states ----------------------------------------------------------------------------------

void Animator::enter(int state) {
    const AnimatorState& s = ctrl_->states[state];
    state_ = state;
    stateSpeed_ = s.speed;
    loop_ = s.loop;
    hasEvents_ = !ctrl_->clips[s.clip].events.empty();
    mayTransition_ = !s.transitions.empty() || !ctrl_->anyStateTransitions.empty();
    time_ = 0;
    frameUntil_ = 0;  // the frame is worked out afresh
    endReached_ = false;
    ++generation_;
}

bool Animator::play(std::string_view stateName) {
    int s = ctrl_ ? ctrl_->stateIndex(stateName) : -1;
    if (s < 0) {
        if (firstWarning(std::string("state:") + std::string(stateName)))
            warn("cannot play state \"" + std::string(stateName) + "\": " +
                 (ctrl_ ? "no such state in " + ctrl_->file : std::string("no controller")));
        return false;
    }
    enter(s);
    if (isActiveAndEnabled()) applyFrame();
    return true;
}

const std::string& Animator::currentStateName() const {
    return ctrl_ && state_ >= 0 ? ctrl_->states[state_].name : emptyName();
}

float Animator::normalizedTime() const {
    if (!ctrl_ || state_ < 0) return 0;
    return static_cast<float>(time_ / ctrl_->clips[ctrl_->states[state_].clip].length());
}

int Animator::currentFrame() const {
    if (!ctrl_ || state_ < 0) return 0;
    return frameAt();
}

int Animator::frameAt() const {
    const AnimatorState& s = ctrl_->states[state_];
    const AnimationClip& clip = ctrl_->clips[s.clip];
    double t = s.loop ? std::fmod(time_, clip.length()) : std::min(time_, clip.length());
    int frame = static_cast<int>(std::floor(t * clip.frameRate + kFrameEpsilon));
    return std::clamp(frame, 0, clip.frameCount() - 1);
}

const SpriteSet& Animator::currentSet() const {
    const AnimationClip& clip = ctrl_->clips[ctrl_->states[state_].clip];
    if (!clip.perSpriteSet) return clip.sets.front();
    const AnimatorParameter& p = ctrl_->parameters[ctrl_->spriteSetParameter];
    const Value& v = values_[ctrl_->spriteSetParameter];
    float value = p.kind == AnimatorParameterKind::Int ? static_cast<float>(v.i) : v.f;
    bool exact = false;
    const SpriteSet& set = clip.setFor(value, exact);
    if (!exact && (&clip != lastInexactClip_ || value != lastInexactValue_)) {
        // A value the art does not cover; said once per clip and value.
        lastInexactClip_ = &clip;
        lastInexactValue_ = value;
        std::string shown = Json(value).dump();
        if (firstWarning("set:" + clip.name + ":" + shown))
            warn("clip \"" + clip.name + "\" has no sprite set for " + p.name + " = " + shown +
                 "; showing set \"" + std::to_string(set.key) + "\"");
    }
    return set;
}

int Animator::currentSpriteSet() const {
    return ctrl_ && state_ >= 0 ? currentSet().key : 0;
}

// ---- the update ------------------------------------------------------------------------------

bool Animator::still(std::uint64_t generation) const {
    return generation_ == generation && !destroyed() && isActiveAndEnabled();
}

void Animator::update(float deltaTime) {
    if (state_ < 0) return;
    const std::uint64_t generation = generation_;
    double rate = static_cast<double>(std::max(speed, 0.0f)) * stateSpeed_;
    // Only an event can destroy, disable or re-point the animator within its own update.
    if (advance(static_cast<double>(deltaTime) * rate, generation) &&
        (destroyed() || !isActiveAndEnabled() || !ctrl_ || state_ < 0))
        return;
    // An event that played another state has chosen for this frame already.
    if (mayTransition_ && generation_ == generation) takeTransitions();
    applyFrame();
}

// Moves the playhead and calls every event it reaches: an event at time e fires when the
// playhead goes from before e to e or past it, once per pass, and a non-looping clip's events
// at its end fire once when it gets there. True when an event was called.
bool Animator::advance(double seconds, std::uint64_t generation) {
    if (!(seconds > 0)) return false;
    // A looping clip without events only moves the playhead: no need to look at the clip.
    if (loop_ && !hasEvents_) {
        time_ += seconds;
        return false;
    }
    const AnimatorState& state = ctrl_->states[state_];
    const AnimationClip& clip = ctrl_->clips[state.clip];
    const double length = clip.length();
    double t0 = time_;
    double t1 = t0 + seconds;
    bool fired = false;
    if (!state.loop) {
        if (endReached_) return false;
        const bool ends = t1 >= length;
        if (ends) {
            t1 = length;
            endReached_ = true;  // before the calls: an end event that disables us fires once
        }
        time_ = t1;
        for (const AnimationEvent& e : clip.events) {
            if (e.time < t0) continue;
            if (e.time >= t1 && !(ends && e.time <= length)) break;
            fired = true;
            if (!fire(e) || !still(generation)) return true;
        }
        return fired;
    }
    time_ = t1;
    double firstPass = std::floor(t0 / length);
    const double lastPass = std::floor(t1 / length);
    if (lastPass - firstPass > kMaxReplayedPasses) {
        firstPass = lastPass - kMaxReplayedPasses;
        t0 = firstPass * length;
    }
    for (double pass = firstPass; pass <= lastPass; ++pass) {
        for (const AnimationEvent& e : clip.events) {
            const double at = pass * length + e.time;
            if (at < t0) continue;
            if (at >= t1) break;
            fired = true;
            if (!fire(e) || !still(generation)) return true;
        }
    }
    return fired;
}

// Calls the event's operation on the first component of the object that has one of that name.
bool Animator::fire(const AnimationEvent& event) {
    const auto& components = gameObject().components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->destroyed() || !c->type() || !c->type()->operation(event.operation)) continue;
        Registry::call(*c, event.operation, event.argument);
        return true;
    }
    if (firstWarning("event:" + event.operation))
        warn("clip event \"" + event.operation + "\" of " + ctrl_->file +
             ": no component on the object has that operation");
    return true;
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
    for (const TransitionCondition& c : t.conditions) {
        const Value& v = values_[c.parameter];
        float number = ctrl_->parameters[c.parameter].kind == AnimatorParameterKind::Int
                           ? static_cast<float>(v.i)
                           : v.f;
        bool ok = false;
        switch (c.test) {
            case ConditionTest::IsTrue:
                ok = v.b;
                break;
            case ConditionTest::IsFalse:
                ok = !v.b;
                break;
            case ConditionTest::Triggered:
                ok = v.b;
                break;
            case ConditionTest::Greater:
                ok = number > c.threshold;
                break;
            case ConditionTest::Less:
                ok = number < c.threshold;
                break;
            case ConditionTest::Equals:
                ok = number == c.threshold;
                break;
            case ConditionTest::NotEqual:
                ok = number != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// At most one transition a frame, so a loop of transitions cannot spin within a frame.
void Animator::takeTransitions() {
    const AnimatorTransition* taken = nullptr;
    for (int index : ctrl_->anyStateTransitions) {
        const AnimatorTransition& t = ctrl_->transitions[index];
        // From "any state" never restarts the state already playing.
        if (t.to != state_ && conditionsHold(t)) {
            taken = &t;
            break;
        }
    }
    if (!taken) {
        for (int index : ctrl_->states[state_].transitions) {
            const AnimatorTransition& t = ctrl_->transitions[index];
            if (conditionsHold(t)) {
                taken = &t;
                break;
            }
        }
    }
    if (!taken) return;
    for (const TransitionCondition& c : taken->conditions)
        if (c.test == ConditionTest::Triggered) values_[c.parameter].b = false;
    enter(taken->to);
}

void Animator::prefetchRenderer() const {
    if (renderer_) __builtin_prefetch(&renderer_->sprite());
}

// Components are only ever added to an object, so the first sprite renderer, once there,
// stays the first; a missing one is sought again only after the graph changed.
SpriteRenderer* Animator::spriteRenderer() {
    if (!renderer_ && rendererLookedUp_ != runtime().graphVersion()) {
        rendererLookedUp_ = runtime().graphVersion();
        renderer_ = gameObject().getComponent<SpriteRenderer>();
    }
    return renderer_;
}

void Animator::applyFrame() {
    if (state_ < 0) return;
    SpriteRenderer* renderer = spriteRenderer();
    if (!renderer) return;
    if (!(time_ < frameUntil_)) {
        // Within a pass the frame only moves forward with the playhead, so it stays until the
        // next frame's boundary (or, for the last frame, the end of the pass); the window ends
        // a little short of it, and the last stretch is worked out exactly.
        const AnimationClip& clip = ctrl_->clips[ctrl_->states[state_].clip];
        frame_ = frameAt();
        const double length = clip.length();
        const double inPass = loop_ ? std::fmod(time_, length) : std::min(time_, length);
        double until;
        if (frame_ + 1 < clip.frameCount())
            until = (frame_ + 1 - kFrameEpsilon) / clip.frameRate;
        else
            until = loop_ ? length : std::numeric_limits<double>::infinity();
        const double margin = 1e-7 + 1e-12 * time_;
        frameUntil_ = time_ + (until - inPass) - margin;
        frameSprite_ = clip.perSpriteSet ? nullptr : clip.sets.front().sprites[frame_].get();
    }
    // A controller built in code without its sprites resolved leaves the sprite alone.
    if (frameSprite_) {
        if (renderer->sprite().get() != frameSprite_)
            renderer->setSprite(currentSet().sprites[frame_]);
    } else {
        const std::shared_ptr<Sprite>& sprite = currentSet().sprites[frame_];
        if (sprite && renderer->sprite() != sprite) renderer->setSprite(sprite);
    }
    // As it is: the renderer treats <= 0 as invisible and >= 1 as opaque.
    if (alphaParameter_ >= 0) renderer->color.a = values_[alphaParameter_].f;
}

}  // namespace engine
