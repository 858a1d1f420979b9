/*
 * Turns the demo list of the content folder into a sequence of games played in this process, one
 * after another. The list is either written out run by run or derived from the build list by
 * chainRuns; both end as DemoRun entries. runOptions then turns each entry into the options of one
 * headless Game, and playRun plays it and retells its trace. The runs share one save folder,
 * emptied once before the first, so their order matters. A failed run does not stop the later
 * ones; the worst status is returned.
 */
#include "app/demo.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/content_root.h"
#include "app/game.h"
#include "app/replay.h"
#include "engine/core/file_io.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

namespace app {

namespace {
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Frames a run goes on after its replay's last line, as a headless run does.
constexpr int kReplayTail = 600;

// Parsing is done without exceptions, so a missing or malformed file gives a discarded value and
// ends in the same message as a wrong shape. Entries of "scenes" that are not strings are skipped;
// the others keep their order.
bool readBuildList(const std::string& content, std::vector<std::string>& scenes,
                   std::string& error) {
    const fs::path file = fs::path(content) / "build.json";
    std::ifstream in(file);
    const Json doc = Json::parse(in, nullptr, false);
    if (!in || doc.is_discarded() || !doc.is_object() || !doc.contains("scenes") ||
        !doc["scenes"].is_array()) {
        error = file.string() + ": cannot read the build list the demo's chain follows";
        return false;
    }
    for (const Json& n : doc["scenes"])
        if (n.is_string()) scenes.push_back(n.get<std::string>());
    return true;
}

// Accepts two forms. With "chain" true the runs come from the build list and a "runs" array is not
// looked at; with "chain" false or absent, "runs" is required. On failure `runs` may already hold
// the entries before the bad one, so use it only when this returns true.
bool readRuns(const std::string& content, std::vector<DemoRun>& runs, std::string& error) {
    const fs::path file = fs::path(content) / "demo.json";
    std::string text;
    if (auto failed = engine::files::readLimited(file, engine::files::kTextContentLimit, text)) {
        error = file.string() + ": cannot read the demo list (" + failed->reason + ")";
        return false;
    }
    // Malformed text gives a discarded value, which is not an object: it skips the chain form and
    // is refused by the shape test further down.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_object() && doc.contains("chain")) {
        if (!doc["chain"].is_boolean()) {
            error = file.string() + ": \"chain\" is true or false";
            return false;
        }
        if (doc["chain"].get<bool>()) {
            std::vector<std::string> scenes;
            if (!readBuildList(content, scenes, error)) return false;
            int watch = 600;
            if (doc.contains("frames")) {
                const Json& f = doc["frames"];
                // The type is tested first because get throws on a value that is not a number. The
                // range is tested as long long, before the narrowing to int: 4294967297 would
                // otherwise typically become 1 and pass.
                if (!f.is_number_integer() || f.get<long long>() < 1 ||
                    f.get<long long>() > kLastReplayFrame) {
                    error = file.string() + ": \"frames\" must be a whole number from 1 to " +
                            std::to_string(kLastReplayFrame);
                    return false;
                }
                watch = f.get<int>();
            }
            runs = chainRuns(
                scenes,
                [&](const std::string& replay) { return fs::exists(fs::path(content) / replay); },
                watch);
            return true;
        }
    }
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("runs") ||
        !doc["runs"].is_array()) {
        error = file.string() +
                ": expected {\"format\": 1, \"runs\": [{\"scene\": ..., \"replay\": ...}]}"
                " or {\"format\": 1, \"chain\": true}";
        return false;
    }
    // The first bad entry ends the reading, and its index, counted from 0, goes into the message.
    // An entry without "frames" keeps the 600 of DemoRun.
    for (std::size_t i = 0; i < doc["runs"].size(); ++i) {
        const Json& r = doc["runs"][i];
        const std::string where = file.string() + ": runs[" + std::to_string(i) + "]: ";
        DemoRun run;
        if (!r.is_object() || !r.contains("scene") || !r["scene"].is_string()) {
            error = where + "needs a \"scene\" name";
            return false;
        }
        run.scene = r["scene"].get<std::string>();
        // The scene names the run's picture and trace in the demo folder: a plain name only.
        if (run.scene.empty() || run.scene.find_first_of("/\\") != std::string::npos ||
            run.scene.front() == '.') {
            error = where + "scene \"" + run.scene + "\" is not a scene name";
            return false;
        }
        if (r.contains("replay") && r["replay"].is_string())
            run.replay = r["replay"].get<std::string>();
        if (r.contains("frames")) {
            const Json& f = r["frames"];
            if (!f.is_number_integer() || f.get<long long>() < 1 ||
                f.get<long long>() > kLastReplayFrame) {
                error = where + "\"frames\" must be a whole number from 1 to " +
                        std::to_string(kLastReplayFrame);
                return false;
            }
            run.frames = f.get<int>();
        }
        runs.push_back(run);
    }
    return true;
}

// One line of the story for the events a watcher cares about.
void narrate(const fs::path& trace, std::ostream& out) {
    // The trace holds one JSON object per line and is complete here, since Game::run closes it
    // before returning. A line that does not parse is passed over.
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        Json e = Json::parse(line, nullptr, false);
        if (!e.is_object()) continue;
        const std::string ev = e.value("ev", "");
        const int f = e.value("f", 0);
        // Order matters for the two ratio branches: a change from 2 to 4 prints "2x -> 4x", while
        // equal values fall to the second branch and print "2x" alone. Events not named here, such
        // as "frame" and "pref", print nothing.
        if (ev == "scene")
            out << "  frame " << f << ": scene " << e.value("name", "?") << "\n";
        else if (ev == "ratio" && e.value("prev", 0) != e.value("cur", 0))
            out << "  frame " << f << ": ratio " << e.value("prev", 0) << "x -> "
                << e.value("cur", 0) << "x\n";
        else if (ev == "ratio")
            out << "  frame " << f << ": ratio " << e.value("cur", 0) << "x\n";
        else if (ev == "hit")
            out << "  frame " << f << ": Pix was hit\n";
        else if (ev == "key" || ev == "unlock" || ev == "warp" || ev == "collect" ||
                 ev == "circuit")
            out << "  frame " << f << ": " << ev << "\n";
        else if (ev == "log" && e.value("level", "") == "error")
            out << "  frame " << f << ": error: " << e.value("msg", "") << "\n";
    }
}
// The options of one run of the demo: headless, into the demo folder, from the shared save.
Options runOptions(const Options& options, const DemoRun& run, const std::string& content,
                   const fs::path& dir, const fs::path& save) {
    // Starting from a copy keeps the caller's other settings, such as the content folder and the
    // seed, the same in each run.
    Options o = options;
    o.demo = false;
    o.headless = true;
    o.scene = run.scene;
    o.saveDir = save.string();
    o.trace = (dir / (run.scene + ".trace.jsonl")).string();
    o.screenshot = (dir / (run.scene + ".png")).string();
    o.frames = run.frames;
    int played = run.frames;  // the frames in which the level is being played
    o.replay.clear();
    if (!run.replay.empty()) {
        o.replay = (fs::path(content) / run.replay).string();
        std::string ignored;  // a bad replay is reported once, by the run that loads it
        // A solution's last input can come well before its exit: the run goes on for as
        // long as a headless run would, and ends once the level has led to the next scene.
        if (auto events = loadReplay(o.replay, ignored); events && !events->empty()) {
            // With a last input at frame 900 the run may last max(600, 900 + 600) = 1500 frames,
            // and the picture is due at frame 450. Without a replay, 600 frames put it at frame
            // 300. If the run ends before that frame, Game::finishRun takes the picture instead.
            o.frames = std::max(run.frames, events->back().frame + kReplayTail);
            played = events->back().frame;
        }
    }
    // The picture is taken in the middle of the run, where the level is being played.
    o.screenshotFrame = played / 2;
    return o;
}

// Plays one run and tells its story; the run's exit status.
int playRun(const Options& o, const DemoRun& run, std::ostream& out, std::ostream& err) {
    out << run.scene << (run.replay.empty() ? "" : " (playing " + run.replay + ")") << "\n";
    Game game(o);
    std::string error;
    if (!game.start(error)) {
        err << "resolute: " << run.scene << ": cannot start: " << error << "\n";
        return 2;
    }
    // Only a replayed run ends on a scene change; a watched one uses up its frames. The runtime
    // exists only after a successful start, so this cannot move above it. The test is called after
    // each frame, and a moment without an active scene does not count as having left the level.
    if (!run.replay.empty()) {
        engine::Runtime& rt = game.runtime();
        game.stopWhen([&rt, &run] {
            const engine::Scene* active = rt.scenes().activeScene();
            return active && active->name() != run.scene;
        });
    }
    const int ran = game.run();
    // A run that could not write has reported it; the demo goes on with the next.
    if (ran == 0) narrate(o.trace, out);
    return ran;
}
}  // namespace

// For the build list Menu, Level1, Level2, Level3 with replays for 1 and 2, the result is Level1,
// Level2, then Level3 without a replay. Runs follow the order of the build list, not their
// numbers.
std::vector<DemoRun> chainRuns(const std::vector<std::string>& buildList,
                               const std::function<bool(const std::string&)>& hasReplay,
                               int watchFrames) {
    std::vector<DemoRun> runs;
    int last = 0;
    for (const std::string& scene : buildList) {
        int n = 0;
        const char* first = scene.data() + 5;
        const char* end = scene.data() + scene.size();
        if (scene.rfind("Level", 0) != 0 || scene.size() == 5) continue;
        auto [stop, ec] = std::from_chars(first, end, n);
        // The number must fill the whole rest of the name and be positive: "Level2b" stops early,
        // "Level0" is not above 0, and digits too large for an int set ec.
        if (ec != std::errc() || stop != end || n <= 0) continue;
        const std::string replay = "replays/level" + std::to_string(n) + ".replay";
        if (!hasReplay(replay)) continue;
        // 600 is only the least length; runOptions extends it to cover the replay.
        runs.push_back({scene, replay, 600});
        last = std::max(last, n);
    }
    // Since `last` is the highest number played, this scene cannot already be among the runs. With
    // no runs at all nothing is added, so "Level1" is not watched on its own.
    const std::string ending = "Level" + std::to_string(last + 1);
    if (!runs.empty() && std::find(buildList.begin(), buildList.end(), ending) != buildList.end())
        runs.push_back({ending, "", watchFrames});
    return runs;
}

int runDemo(const Options& options, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::string content = resolveContentRoot(options.content, error);
    if (content.empty()) {
        err << "resolute: " << error << "\n";
        return 2;
    }
    std::vector<DemoRun> runs;
    if (!readRuns(content, runs, error)) {
        err << "resolute: " << error << "\n";
        return 2;
    }
    const fs::path dir =
        options.demoDir.empty() ? fs::absolute("demo-output") : fs::absolute(options.demoDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The folder test catches a path taken by something else when create_directories itself
    // reports no error.
    if (ec || !fs::is_directory(dir)) {
        err << "resolute: cannot create the demo folder " << dir.string() << " ("
            << (ec ? ec.message() : "a file of that name is in the way") << ")\n";
        return kExitOutputFailed;
    }
    // One fresh save for the whole demo: what a level unlocks carries into the next one.
    const fs::path save = dir / "save";
    // Only the save is emptied; pictures and traces of an earlier demo stay until a run writes the
    // same names.
    fs::remove_all(save, ec);
    int status = 0;
    // Statuses 0, 2, 0 give 2. An empty list plays nothing and returns 0.
    for (const DemoRun& run : runs)
        status =
            std::max(status, playRun(runOptions(options, run, content, dir, save), run, out, err));
    out << "Demo pictures and traces are in " << dir.string() << "\n";
    return status;
}

}  // namespace app
