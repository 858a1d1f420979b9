// An animator controller file: read from text, then played by an animator through large and
// small steps with every parameter poked, so a controller that loads can also be played.
#include <cstdint>
#include <memory>

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/runtime.h"
#include "fuzz/support/fuzz_support.h"

// Refused text must give an error that names the file, and the run ends there. For an accepted
// controller, the indices that link states, clips, transitions and parameters are checked against
// the list each points into. Only then does an animator get it, so a bad index is reported by name
// and not as a failure somewhere in playback.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet();
    const std::string file = "animation/fuzz.controller.json";
    std::string error;
    auto ctrl =
        engine::AnimatorController::fromText(std::string(fuzz::text(data, size)), file, error);
    if (!ctrl) {
        fuzz::note(error);
        FUZZ_CHECK(error.find(file) != std::string::npos,
                   "the error does not name the file: " + error);
        return 0;
    }
    const int states = static_cast<int>(ctrl->states.size());
    FUZZ_CHECK(states > 0, "a controller without states loaded");
    FUZZ_CHECK(ctrl->defaultState >= 0 && ctrl->defaultState < states,
               "default state out of range");
    for (const auto& s : ctrl->states)
        FUZZ_CHECK(s.clip >= 0 && s.clip < static_cast<int>(ctrl->clips.size()),
                   "state clip out of range");
    for (const auto& c : ctrl->clips)
        FUZZ_CHECK(!c.sets.empty() && c.frameCount() > 0, "clip without frames");
    for (const auto& t : ctrl->transitions) {
        FUZZ_CHECK(t.to >= 0 && t.to < states, "transition target out of range");
        for (const auto& c : t.conditions)
            FUZZ_CHECK(c.parameter >= 0 && c.parameter < static_cast<int>(ctrl->parameters.size()),
                       "condition parameter out of range");
    }

    // Static, so the first controller that gets this far builds the runtime and later inputs reuse
    // it. Whatever an input adds must therefore be gone before it returns.
    static engine::Runtime rt({fuzz::contentRoot(), {}, /*headless*/ true, false, 1});
    engine::GameObject* obj = rt.createObject("Animated");
    auto* animator = obj->addComponent<engine::Animator>();
    animator->setController(std::shared_ptr<const engine::AnimatorController>(ctrl));
    // The zero step and the huge one are each followed later by an ordinary frame step, which
    // shows whether the animator still runs after them.
    const float steps[] = {1.0f / 60, 0, 0.5f, 1.0f / 60, 1e6f, 1.0f / 60};
    int poke = 0;
    for (float dt : steps) {
        // The values depend on the step count, so conditions see both signs: over steps 0 to 5 an
        // Int gets -8, -1, 6, 13, 20, 27, a Float gets -4, -0.5, 3, 6.5, 10, 13.5, and a Bool
        // alternates from true.
        for (const auto& p : ctrl->parameters) {
            switch (p.kind) {
                case engine::AnimatorParameterKind::Bool:
                    animator->setBool(p.name, poke % 2 == 0);
                    break;
                case engine::AnimatorParameterKind::Int:
                    animator->setInteger(p.name, poke * 7 - 8);
                    break;
                case engine::AnimatorParameterKind::Float:
                    animator->setFloat(p.name, poke * 3.5f - 4);
                    break;
                case engine::AnimatorParameterKind::Trigger:
                    animator->setTrigger(p.name);
                    break;
            }
        }
        ++poke;
        animator->update(dt);
        if (obj->destroyed()) break;
    }
    // No update runs between these calls, so the single one below meets the whole series of
    // requests at once.
    for (const auto& s : ctrl->states) animator->play(s.name);
    animator->update(1.0f / 60);
    rt.destroyNow(obj);
    rt.runFrame(1.0 / 60.0);  // frees the object
    return 0;
}
