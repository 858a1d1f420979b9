// Picks the music of a scene when it starts: the layered stems in a level, track "1" in the
// menus, silence in a comic.
#pragma once

#include "engine/core/object.h"

class MusicPlay : public engine::Component {
  public:
    /// The scene is a level with layered music.
    bool isGaming = false;
    /// The scene is a comic: the music source stays silent.
    bool iscomic = false;

    /// Starts the stems (level) or track "1" (menus), then silences the music in a comic.
    void chooseMusic();

    /// Defers the choice to after every first-frame hook, once the key table is built.
    void onFirstFrame() override;
};
