// The logo scene's clock: the enter sound a moment after the scene starts, the exit sound when
// the logo has been shown long enough, then the switch to the start menu. Every countdown runs
// on the frame's scaled time.
#pragma once

#include <memory>

#include "engine/core/object.h"

namespace engine {
class AudioClip;
class AudioSourceComponent;
}  // namespace engine

class Logo : public engine::Component {
  public:
    /// Plays the two logo clips.
    engine::AudioSourceComponent* audioSource = nullptr;
    /// Played once when the logo starts.
    std::shared_ptr<const engine::AudioClip> enterAudioClip;
    /// Played once when the logo ends.
    std::shared_ptr<const engine::AudioClip> exitAudioClip;
    /// The enter clip was played.
    bool play1 = false;
    /// The exit clip was played.
    bool play2 = false;
    /// Seconds before the enter clip.
    float sTime = 0.5f;
    /// The logo's main phase has begun.
    bool start = false;
    /// Seconds after the exit clip before the switch.
    float eTime = 1;
    /// The logo is over.
    bool end = false;
    /// Seconds between the enter clip and the exit clip.
    float lastTime = 5.5f;

    /// Preference key set once the logo has run to its end: from then on it can be skipped.
    static constexpr const char* kSeenKey = "LogoSeen";
    /// Confirm, a click or a tap: ends the logo at once, once it has been seen to its end.
    void Skip();

    void onFrame() override;

  private:
    void playOnce(const std::shared_ptr<const engine::AudioClip>& clip);
    bool reported_ = false;
};
