// A light intensity transition on a 2D light.
#pragma once

#include "Light/CommonLightTransition.h"

namespace engine {
class Light2D;
}

namespace Tools {

class LightTransition2D : public CommonLightTransition {
  public:
    /// The 2D light whose intensity it drives.
    engine::Light2D* Light2D = nullptr;

  protected:
    bool InitComponents() override;
    void TransitionTypeDeal() override;
    void UnLoopLightTransition() override;
    void LoopLightTransition() override;
};

}  // namespace Tools
