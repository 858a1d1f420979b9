// A gold key: taken at ratio 16 (see KeyElement), it shows the player's gold key floater and
// tells its door that its key is taken.
#pragma once

#include "Items/KeyElement.h"

class LockedDoor;

class Key : public KeyElement {
  public:
    /// The one door this key opens; level data.
    LockedDoor* lockedDoor = nullptr;

  protected:
    const char* Colour() const override { return "gold"; }
    void FindLock() override;
    void HandOver() override;
};
