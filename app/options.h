// The command line of the resolute executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// The largest frame count --frames and --screenshot FILE@FRAME take (about 200 days at 60
/// frames a second): a run's frame counter never overflows.
inline constexpr int kMaxFrames = 1 << 30;

struct Options {
    std::string scene;                // --scene: start here instead of the build list's first scene
    bool headless = false;            // --headless: no window, no audio device, fixed 1/60 s frames
    bool fixedStep = false;           // --fixed-step: fixed 1/60 s frames in a window too
    bool draw = true;                 // false with --no-draw: headless without the renderer
    int frames = -1;                  // --frames: stop after this many frames (-1: no limit)
    std::string replay;               // --replay FILE
    std::string record;               // --record FILE
    std::string trace;                // --trace FILE
    bool traceFrames = false;         // --trace-frames
    std::string screenshot;           // --screenshot FILE[@FRAME]
    int screenshotFrame = -1;         // the @FRAME part; -1: the last frame
    std::string saveDir;              // --save-dir DIR
    std::string content;              // --content DIR
    std::uint64_t seed = 1;           // --seed N
    int width = 1920, height = 1080;  // --width, --height
    bool touch = false;               // --touch: report a mobile device (on-screen controls)
    bool fullscreen = false;          // --fullscreen
    std::string present = "auto";     // --present: auto, cpu or gpu
    bool firstFrameTime = false;      // --first-frame-time: print when the first frame is shown
    bool check = false;               // --check: load every scene of the build list and report
    std::string checkSolution;  // --check-solution LEVEL: prove the level's replays need their
                                // ratio changes
    bool demo = false;          // --demo: play the recorded solutions of the levels, in order
    std::string demoDir;        // --demo-dir DIR: where the demo writes its pictures
    std::vector<std::string> newAsset;  // --new-asset TYPE NAME
    bool help = false;                  // --help
    bool version = false;               // --version
};

/// Parses argv; on a bad argument returns nothing and sets error to one clear line.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);

/// The --help text.
std::string helpText();

/// The --version line: the program's name and version.
std::string versionText();

}  // namespace app
