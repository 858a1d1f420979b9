// How the drawn frame reaches the window. The frame is always drawn on the CPU by our own
// rasteriser, so the window only has to show it, scaled to its letterbox. Two ways:
//   - the surface way: the frame is drawn straight into the window's own pixel surface when the
//     window has the frame's size and pixel layout (no copy at all), else copied into it, scaled
//     to the letterbox. No GPU, no graphics driver loaded: the cheapest way where there is no
//     real GPU (a software GL driver costs several times the drawing itself, and a hundred
//     megabytes of memory);
//   - the texture way: the frame is uploaded into a streaming texture of an accelerated SDL
//     renderer, which scales and shows it. It pays where a real GPU does the scaling.
// Both show the same pixels at the same place; the choice is made once, when the window opens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/types.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

/// Which way the frame goes to the window.
enum class PresentMode {
    Auto,     // the texture way on a real GPU, else the surface way
    Surface,  // always the surface way (the CPU copies into the window)
    Texture,  // always the texture way (an SDL renderer, accelerated when it can be)
};

/// Reads "auto", "cpu" or "gpu"; false for anything else.
bool parsePresentMode(const std::string& text, PresentMode& mode);

/// True when a graphics driver's renderer name is a software rasteriser (no real GPU).
bool isSoftwareGlRenderer(const std::string& glRendererName);

/// Where the frame sits in the window; a black border fills the rest.
class WindowPresenter {
  public:
    virtual ~WindowPresenter() = default;
    /// Shows a frame of ARGB pixels (width x height, tightly packed) at that letterbox.
    virtual void present(const Argb* frame, int width, int height, const PixelRect& letterbox) = 0;
    /// The window's drawable size in pixels; false when it cannot be read.
    virtual bool outputSize(int& width, int& height) const = 0;
    /// "surface" or "texture (<SDL renderer name>)", for the log.
    virtual std::string describe() const = 0;
    /// Pixels the next frame can be drawn into directly, tightly packed, when the window shows
    /// a frame of that size unscaled in the frame's own layout; null otherwise. A frame drawn
    /// there is shown by present() without being copied.
    virtual Argb* directPixels(int width, int height) {
        (void)width;
        (void)height;
        return nullptr;
    }
};

/// Opens the way of that mode on a window; null with an error when none can be made.
std::unique_ptr<WindowPresenter> makeWindowPresenter(SDL_Window* window, PresentMode mode,
                                                     bool vsync, int frameWidth, int frameHeight,
                                                     std::string& error);

/// Nearest-neighbour scaling of a frame into a destination rectangle of a 32-bit picture, with
/// the column map kept between calls (no allocation once the sizes settle).
class NearestScaler {
  public:
    /// Writes the frame scaled into dest (clipped to the picture); pitch in bytes.
    void scale(const Argb* frame, int width, int height, Argb* pixels, int pitch, int pixelsWidth,
               int pixelsHeight, const PixelRect& dest);

  private:
    std::vector<int> columns_;
    int mappedWidth_ = -1, mappedDest_ = -1;
};

}  // namespace engine
