// The level chooser's pages, one per world: one page shows at a time, the page buttons, the
// ratio actions (Q / E, the shoulders) and left or right past a row's end turn them. It opens
// on the world of the level in progress.
#pragma once

#include <vector>

#include "engine/core/object.h"

namespace engine {
class Text;
}

class WorldPages : public engine::Component {
  public:
    /// The pages in order, hidden in the scene file.
    std::vector<engine::GameObject*> pages;
    /// Turns to the previous page; hidden on the first page.
    engine::GameObject* previousButton = nullptr;
    /// Turns to the next page; hidden on the last page.
    engine::GameObject* nextButton = nullptr;
    /// Shows "n / count".
    engine::Text* pageLabel = nullptr;

    /// Shows page index (0-based); out of range is clamped.
    void Show(int index);
    /// The page before, if any.
    void Previous();
    /// The page after, if any.
    void Next();
    /// The page shown.
    int Current() const { return current_; }

    void onFirstFrame() override;

  private:
    int current_ = -1;
};
