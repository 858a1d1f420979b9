// The level's collectible in the interface: a mark beside the level's name, empty until the
// shard of this level is taken (in this run or an earlier one), then filled. A level without a
// collectible shows no mark.
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine

class CollectibleHud : public engine::Component {
  public:
    /// The mark while the shard is still to find.
    std::shared_ptr<engine::Sprite> emptySprite;
    /// The mark once it is taken.
    std::shared_ptr<engine::Sprite> takenSprite;

    /// True once this level's shard is taken.
    bool Taken() const { return taken_; }

    void onFirstFrame() override;
    void onFrame() override;

  private:
    void show(bool taken);

    engine::Image* image_ = nullptr;
    std::string key_;
    bool taken_ = false;
};
