// The drawing device of one renderer: the SDL renderer that draws into the frame. Textures
// keep a weak reference to it, so a texture that outlives its renderer does not free a device
// copy that the renderer already took down with it. Internal to the rendering module.
#pragma once

#include <SDL.h>

namespace engine {

class RenderDevice {
  public:
    explicit RenderDevice(SDL_Renderer* renderer) : renderer(renderer) {}
    SDL_Renderer* renderer;
};

}  // namespace engine
