// Animator controllers: the data an Animator plays. A controller file (JSON, see
// docs/animation.md) lists parameters in a fixed order, clips of sprite frames with events,
// states that play clips, and transitions between states on parameter conditions.
//
// A controller is immutable once loaded and shared by every animator that names its file
// (the player and its ghost use the same one, so both list the same parameters in the same
// order).
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/registry.h"

namespace engine {

class Runtime;
class Sprite;

enum class AnimatorParameterKind { Bool, Int, Float, Trigger };

/// The kind as written in controller files: "bool", "int", "float" or "trigger".
const char* parameterKindName(AnimatorParameterKind kind);

/// One parameter: its name, kind and starting value.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Bool;
    bool defaultBool = false;
    int defaultInt = 0;
    float defaultFloat = 0;
};

/// A call made when the playhead reaches a time of a clip.
struct AnimationEvent {
    double time = 0;        // seconds from the clip's start; the clip's length for its end
    std::string operation;  // called on the first component of the object that has it
    OpArg argument;
};

/// One look of a clip: the frames shown for one value of the sprite-set parameter.
struct SpriteSet {
    int key = 0;                          // the parameter value that selects it
    std::vector<std::string> framePaths;  // content paths, as written in the file
    // Resolved by the asset loader; null in a controller built from text, whose animators then
    // leave the renderer's sprite alone.
    std::vector<std::shared_ptr<Sprite>> sprites;
};

/// A sequence of frames at a frame rate, in one or more sprite sets of equal length.
struct AnimationClip {
    std::string name;
    float frameRate = 12;
    bool perSpriteSet = false;           // frames given per set value rather than as one list
    std::vector<SpriteSet> sets;         // sorted by key; exactly one when !perSpriteSet
    std::vector<AnimationEvent> events;  // sorted by time

    /// Number of frames (every set has the same number).
    int frameCount() const { return static_cast<int>(sets.front().framePaths.size()); }
    /// Length of one pass in seconds.
    double length() const { return frameCount() / static_cast<double>(frameRate); }
    /// The set for a parameter value: the exact key, else the nearest (ties to the larger key);
    /// `exact` tells which.
    const SpriteSet& setFor(float value, bool& exact) const;
};

/// A state: which clip it plays, how fast, and whether it loops.
struct AnimatorState {
    std::string name;
    int clip = 0;  // index into clips
    float speed = 1;
    bool loop = true;
    std::vector<int> transitions;  // indices of the transitions that leave it, file order
};

enum class ConditionTest { IsTrue, IsFalse, Greater, Less, Equals, NotEqual, Triggered };

/// One test of a parameter; a transition needs all of its conditions.
struct TransitionCondition {
    int parameter = 0;  // index into parameters
    ConditionTest test = ConditionTest::IsTrue;
    float threshold = 0;  // for the number tests
};

/// A way from one state (or from any state) to another.
struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // a state index, or kAnyState
    int to = 0;
    std::vector<TransitionCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source state (1 = one whole pass)
};

struct AnimatorController {
    /// The version of the file format this code reads.
    static constexpr int kFormat = 1;

    std::string file;                           // content path, for messages
    std::vector<AnimatorParameter> parameters;  // file order
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions;  // indices, file order
    int defaultState = 0;
    int spriteSetParameter = -1;  // index of the int/float parameter choosing the set, or -1
    int alphaParameter = -1;      // index of the float parameter written as alpha, or -1

    /// Index of the parameter with that name, or -1.
    int parameterIndex(std::string_view name) const;
    /// Index of the state with that name, or -1.
    int stateIndex(std::string_view name) const;

    /// Builds a controller from a parsed document; null with "file: place: what" in error.
    static std::shared_ptr<AnimatorController> fromJson(const Json& doc, const std::string& file,
                                                        std::string& error);
    /// Parses JSON text and builds the controller; the error names file, line and column for
    /// text that is not JSON.
    static std::shared_ptr<AnimatorController> fromText(const std::string& text,
                                                        const std::string& file,
                                                        std::string& error);
};

/// Loads "x.controller.json" files through the asset cache, resolving every frame's sprite.
template <>
struct AssetLoader<AnimatorController> {
    static std::shared_ptr<AnimatorController> load(Runtime& rt, const std::filesystem::path& file,
                                                    const std::string& name, std::string& error);
};

}  // namespace engine
