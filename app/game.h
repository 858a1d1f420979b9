// One run of the game: the runtime with its platform services, the first scene, the replay
// and record, the trace, screenshots and the frame loop (headless or windowed).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/replay.h"

namespace engine {
class Runtime;
}

namespace app {

/// Exit status of a run whose screenshot, trace or recording could not be written in full.
inline constexpr int kExitOutputFailed = 3;

class Game {
  public:
    explicit Game(Options options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    /// Prepares everything up to the first scene (and loads it unless asked not to); false
    /// with a message when it cannot.
    bool start(std::string& error, bool loadFirstScene = true);
    /// Plays these input events instead of the --replay file (call before start).
    void useReplay(std::vector<ReplayEvent> events);
    /// Ends the run after the first frame at which the test holds (call before run).
    void stopWhen(std::function<bool()> test);
    /// Runs frames until the frame limit, the replay's end or a quit; returns the exit status.
    int run();
    /// Starts a run driven one frame at a time from outside (the browser's frame callback).
    void beginRun();
    /// Runs the next frame; false once the run is over (frame limit, replay's end, quit).
    bool runOneFrame();
    /// Ends the run: the last screenshot, the preference flush, the trace; the exit status.
    int finishRun();
    /// Writes the trace lines gathered so far to its file (the browser's tests read it live).
    void flushTrace();
    /// The number of frames this run has played.
    int framesPlayed() const;
    /// The runtime (valid after start).
    engine::Runtime& runtime();

  private:
    void takeScreenshot();
    void outputFailure(const std::string& message);
    double secondsSinceFrameStart() const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
