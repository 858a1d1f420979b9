// A silver key: taken at ratio 16 (see KeyElement), it shows the player's silver key floater
// and tells its silver lock that its key is taken.
#pragma once

#include "Items/KeyElement.h"

class SilverLock;

class SilverKey : public KeyElement {
  public:
    /// The one silver lock this key opens; level data.
    SilverLock* silverLock = nullptr;

  protected:
    const char* Colour() const override { return "silver"; }
    void FindLock() override;
    void HandOver() override;
};
