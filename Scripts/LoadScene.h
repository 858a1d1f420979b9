// A menu button that opens a scene. A "ComicScene" button is the start of the game: on the very
// first start it records the start and shows the comic; after that a continue button resumes
// the level in progress (or opens the level chooser once the last levels were reached).
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Button;
}

class LoadScene : public engine::Component {
  public:
    /// The last level that continue resumes directly; from this one on it opens the chooser.
    static constexpr int kChooserFromLevel = 9;

    /// The button on the same object, taken on the first frame.
    engine::Button* button = nullptr;
    /// The scene this button opens.
    std::string sceneName;
    /// Back to the menu track (and the stems off) before opening "StartScene".
    bool rePlayMusic = false;
    /// This "ComicScene" button continues the game after the first start.
    bool isContinue = false;
    /// Kept for scene data; a "ComicScene" button leads to the comic with or without it.
    bool isChooseLevel = false;

    /// The click handler: switches to the target the button stands for.
    void OnClick();
    /// Asks the platform to quit the application (a quit button).
    void Exit();

    void onFirstFrame() override;
    void onDestroyed() override;

  private:
    void switchTo(const std::string& target);
    engine::SubscriptionId clickSub_ = 0;
};
