// The constants every ratio cross-fade shares. Both are single-precision on purpose: stepping
// 1 down by 0.04f in float arithmetic takes exactly 25 steps to go below zero.
#pragma once

class GlobalParam {
  public:
    /// The change of transparency per cross-fade step.
    static constexpr float transformAnimDeltaAlpha = 0.04f;
    /// The wait between cross-fade steps, in seconds of scaled game time.
    static constexpr float transformAnimDeltaTime = 0.02f;
};
