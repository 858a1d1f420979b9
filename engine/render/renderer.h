// The renderer: draws the frame every frame (phase 7) and shows it in a window, or keeps it
// off screen in headless runs. Both modes draw the same pixels: the frame is an off-screen
// picture of a fixed size (1920x1080 unless asked otherwise) drawn by our own nearest-neighbour
// rasteriser (blit.h; measured several times faster than SDL's software blitter for scaled,
// blended pixel art). A window shows the frame scaled to fit and letterboxed to keep its shape
// (with integer scaling on, only at whole-number scales), by the cheapest exact way the machine
// offers (window_presenter.h).
//
// One frame, in order:
//   1. the frame is cleared to black;
//   2. every enabled camera, by ascending depth (then scene order), clears its viewport to its
//      background colour and draws the sprites and tilemaps of its culling layers that meet its
//      view, by sorting order, then z (farther first), then scene order; the lights then tint
//      what that camera drew (see light.h). The renderer keeps the sprites and tilemaps in a
//      cull grid (cull_grid.h), so a camera looks only at those near its view;
//   3. the overlay drawers (the interface), by ascending order;
//   4. bloom, when a bloom volume is active (see bloom.h);
//   5. in window mode, the frame goes to the window.
// At the end of the frame (phase 8) pending capture requests receive a copy of the frame.
// Follow cameras move in the late-frame phase, before drawing (see follow_camera.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/service.h"
#include "engine/render/blit.h"
#include "engine/render/bloom.h"
#include "engine/render/cull_grid.h"
#include "engine/render/light.h"
#include "engine/render/texture.h"
#include "engine/render/types.h"
#include "engine/render/window_presenter.h"

struct SDL_Window;

namespace engine {

class Camera;
class FollowCamera;
class MoveLog;
class Renderable;
class Runtime;
class Sprite;

/// How one texture draw is modulated, clipped, flipped or turned.
struct DrawOptions {
    Color tint{1, 1, 1, 1};         // colour and alpha modulation (alpha rule of types.h)
    std::optional<PixelRect> clip;  // screen pixels; nothing outside it is touched
    bool flipX = false, flipY = false;
    float angleDegrees = 0;  // clockwise on screen, about rotationCenter
    Vec2 rotationCenter{};   // pixels from the destination's top-left corner
};

/// Counters of the last drawn frame (or of the frame being drawn).
struct RenderStats {
    int cameras = 0;      // cameras that drew
    int renderables = 0;  // sprites and tilemaps drawn (once per camera that drew them)
    int tested = 0;       // sprites and tilemaps tested against a camera's view (the cull's pick)
    int drawCalls = 0;    // texture draws
    int chunksDrawn = 0;  // tilemap chunks drawn
    int chunksBuilt = 0;  // tilemap chunks (re)built this frame
};

class Renderer : public Service {
  public:
    struct Options {
        int width = 1920, height = 1080;          // the frame, in pixels
        bool window = false;                      // false: headless, off screen
        bool fullscreen = false;                  // window mode: start in desktop fullscreen
        bool vsync = true;                        // window mode
        PresentMode present = PresentMode::Auto;  // window mode: how the frame reaches it
        std::string title = "Resolute";
    };

    /// Makes a renderer; null with an error when the window or the frame cannot be made.
    static std::unique_ptr<Renderer> create(Runtime& runtime, const Options& options,
                                            std::string& error);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Moves the follow cameras (late-frame phase).
    void onLateFrame() override;
    /// Draws and shows the frame (phase 7).
    void onDraw() override;
    /// Hands out the captures asked for during the frame (phase 8).
    void onEndOfFrame() override;

    /// Draws the frame now (steps 1 to 4 above) without showing it.
    void drawFrame();
    /// Shows the drawn frame in the window (nothing in headless mode).
    void present();

    // ---- the screen ------------------------------------------------------------------------
    /// Width of the frame in pixels.
    int width() const { return options_.width; }
    /// Height of the frame in pixels.
    int height() const { return options_.height; }
    /// The frame size in pixels.
    Vec2 outputSize() const { return {float(options_.width), float(options_.height)}; }
    /// True when drawing to a window.
    bool windowed() const { return window_ != nullptr; }
    /// Window mode: switches desktop fullscreen on or off.
    void setFullscreen(bool on);
    /// Shows the picture as the window's icon (title bar, task switcher); no-op headless.
    void setWindowIcon(const Texture& icon);
    /// Window mode: true while fullscreen.
    bool fullscreen() const;
    /// Where the frame sits in the window's drawable area (the whole frame when headless).
    PixelRect letterbox() const;
    /// Where the frame sits in an output area of that size, by the current scaling mode.
    PixelRect letterboxIn(int outputWidth, int outputHeight) const;
    /// Shows the frame only at whole-number scales (crisp pixels, wider black borders).
    void setIntegerScaling(bool on) { integerScaling_ = on; }
    /// True while the frame is shown at whole-number scales only.
    bool integerScaling() const { return integerScaling_; }
    /// The largest rectangle of a frame's shape that fits centred in an outer area (letterbox).
    static PixelRect fitInside(int outerWidth, int outerHeight, int frameWidth, int frameHeight);
    /// The frame at the largest whole-number scale that fits centred in an outer area; an area
    /// smaller than the frame gets the plain fit, since scale 1 would crop it.
    static PixelRect fitInsideWhole(int outerWidth, int outerHeight, int frameWidth,
                                    int frameHeight);
    /// Maps a window position (pointer events) to a frame pixel position.
    Vec2 windowToScreen(Vec2 windowPosition) const;

    // ---- drawing, for other modules (the interface) -----------------------------------------
    /// Draws a region of a texture into a screen rectangle.
    void drawTexture(const Texture& texture, const PixelRect& source, const ScreenRect& dest,
                     const DrawOptions& options = {});
    /// Draws a whole texture into a screen rectangle.
    void drawTexture(const Texture& texture, const ScreenRect& dest,
                     const DrawOptions& options = {});
    /// Draws a sprite's region into a screen rectangle.
    void drawSprite(const Sprite& sprite, const ScreenRect& dest, const DrawOptions& options = {});
    /// Fills a screen rectangle with a colour (blended by its alpha).
    void fillRect(const ScreenRect& dest, Color color, std::optional<PixelRect> clip = {});
    /// Registers a drawer called after every camera, by ascending order; returns its id.
    int addOverlayDrawer(std::function<void(Renderer&)> drawer, int order = 0);
    /// Removes an overlay drawer by id.
    void removeOverlayDrawer(int id);

    // ---- reading the frame -------------------------------------------------------------------
    /// A copy of the frame as drawn so far, as a new opaque texture of the frame's size.
    std::shared_ptr<Texture> captureScreen();
    /// Asks for a copy of this frame at its end (after drawing); the callback gets the texture.
    void requestCapture(std::function<void(std::shared_ptr<Texture>)> callback);
    /// Writes a PNG of the last drawn frame; false with an error naming the file.
    bool saveScreenshot(const std::filesystem::path& file, std::string& error);
    /// The frame's pixel at (x, y); 0 outside.
    Argb pixelAt(int x, int y);

    /// Counters of the last drawn frame.
    const RenderStats& stats() const { return stats_; }
    /// Counters of the frame being drawn (renderables add to them).
    RenderStats& frameStats() { return stats_; }
    /// Frames drawn so far.
    std::int64_t framesDrawn() const { return framesDrawn_; }
    /// The runtime it draws.
    Runtime& runtime() const { return runtime_; }

  private:
    Renderer(Runtime& runtime, const Options& options);
    bool init(std::string& error);
    Argb* ownPixels();
    void drawCamera(Camera& camera);
    void gatherDrawn();
    PixelRect effectiveClip(const std::optional<PixelRect>& clip) const;
    BlitTarget target() { return {pixels_, options_.width, options_.height, options_.width}; }

    struct Drawn {  // what a camera draws this frame, with what it is sorted by
        Renderable* item;
        int order;
        float z;
        int index;
    };
    struct Overlay {
        int id;
        int order;
        std::function<void(Renderer&)> draw;
        bool removed = false;
    };
    void sortOverlays();

    Runtime& runtime_;
    Options options_;
    // The frame's own pixels, made at the first frame the window's pixels cannot take (so a
    // window drawn in place holds no second frame).
    std::vector<Argb> frame_;
    // The frame being drawn: frame_, or the window's own pixels when the presenter offers them.
    Argb* pixels_ = nullptr;
    Blitter blitter_;
    SDL_Window* window_ = nullptr;
    PixelRect windowed_{};  // the window's place and size before fullscreen, to go back to
    std::unique_ptr<WindowPresenter> presenter_;
    bool videoStarted_ = false;
    bool integerScaling_ = false;

    PixelRect cameraClip_;  // the viewport of the camera drawing now (else the screen)
    // A camera's clear (and its lighting of it) not made yet: a camera with nothing to draw
    // leaves them to the next camera, whose first picture may hide them all (a backdrop drawn
    // by a camera above a clearing one).
    struct PendingClear {
        bool pending = false;
        PixelRect area;
        Modulation color;
        bool lit = false;
        CameraView view;
    } pendingClear_;
    void flushPendingClear();
    PixelRect currentClip_{-1, -1, -1, -1};
    std::vector<Overlay> overlays_;
    std::vector<Overlay> addedOverlays_;  // added while the overlays draw
    bool drawingOverlays_ = false;
    int nextOverlayId_ = 1;
    std::vector<std::function<void(std::shared_ptr<Texture>)>> captureRequests_;
    RenderStats stats_;
    std::int64_t framesDrawn_ = 0;

    // Gathered when the object graph changes; kept to reuse their storage.
    std::vector<std::pair<Camera*, int>> cameras_;
    std::vector<Renderable*> renderables_;  // what a camera may draw, in scene order
    std::vector<int> sceneIndex_;           // each one's place in the scene walk
    CullGrid cull_;                         // the renderables by their world boxes
    MoveLog* moves_ = nullptr;              // what moved since the grid was last told
    std::vector<Drawn> drawList_;
    std::vector<Light2D*> lights_;
    std::vector<SceneLight*> sceneLights_;
    BloomVolume* bloomVolume_ = nullptr;
    std::uint64_t gatheredVersion_ = 0;  // the graph version the lists above were gathered at
    std::vector<FollowCamera*> followCameras_;
    std::uint64_t followVersion_ = 0;
    LightingPass lighting_;
    BloomEffect bloom_;
};

}  // namespace engine
