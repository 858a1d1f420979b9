// A light intensity transition on a scene light (the uniform fill of a whole scene).
#pragma once

#include "Light/CommonLightTransition.h"

namespace engine {
class SceneLight;
}

namespace Tools {

class LightTransition : public CommonLightTransition {
  public:
    /// The scene light whose intensity it drives.
    engine::SceneLight* Light = nullptr;
    /// The missing light was reported (once per loss of the light).
    bool isLightLog = false;

    /// The text of the warning about a missing light.
    static constexpr const char* kMissingLight =
        "The component \"<color=orange><b>Light</b></color>\" is null.";

    /// Warns once per loss of the light that it is missing; clears the mark when it is back.
    void ComponentLog() override;

  protected:
    bool InitComponents() override;
    void TransitionTypeDeal() override;
    void UnLoopLightTransition() override;
    void LoopLightTransition() override;
};

}  // namespace Tools
