#include "app/solution_check.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "RatioTable.h"
#include "app/content_root.h"
#include "app/game.h"
#include "app/replay.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/prefs/preference_store.h"

namespace app {

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// The first two levels teach running, jumping and the first pickup; from the third level of
// the chain on, the route must ask for the player's own ratio changes.
constexpr int kFirstLevelNeedingChanges = 3;

// A folder of its own under the system temp folder, removed with the object.
class ScratchFolder {
  public:
    ScratchFolder() {
        static std::atomic<int> n{0};
        path_ = fs::temp_directory_path() /
                ("resolute-solution-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

bool isLevelName(const std::string& name) {
    if (name.size() <= 5 || name.compare(0, 5, "Level") != 0) return false;
    return std::all_of(name.begin() + 5, name.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string lowerFirst(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

bool readJson(const fs::path& file, json& out, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    out = json::parse(in, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        error = file.string() + ": is not a JSON object";
        return false;
    }
    return true;
}

// The ratios the pickups of a level's map unlock (`type` in older map files, `class` in newer).
bool pickupsOf(const fs::path& content, const std::string& level, std::set<int>& out,
               std::string& error) {
    json scene, map;
    if (!readJson(content / "scenes" / (level + ".json"), scene, error)) return false;
    if (!scene.contains("map") || !scene["map"].is_string()) return true;  // no map, no pickups
    const fs::path mapFile = content / scene["map"].get<std::string>();
    if (!readJson(mapFile, map, error)) return false;
    std::function<void(const json&)> walk = [&](const json& layers) {
        if (!layers.is_array()) return;
        for (const json& layer : layers) {
            if (!layer.is_object()) continue;
            if (layer.contains("layers")) walk(layer["layers"]);
            if (!layer.contains("objects") || !layer["objects"].is_array()) continue;
            for (const json& o : layer["objects"]) {
                if (!o.is_object()) continue;
                const std::string type = o.value("type", o.value("class", std::string()));
                if (type != "ResolutionRatio" || !o.contains("properties")) continue;
                for (const json& p : o["properties"])
                    if (p.is_object() && p.value("name", "") == "resolutionRationumber" &&
                        p.contains("value") && p["value"].is_string()) {
                        try {
                            out.insert(std::stoi(p["value"].get<std::string>()));
                        } catch (const std::exception&) {
                            error = mapFile.string() + ": object " +
                                    std::to_string(o.value("id", 0)) +
                                    ": resolutionRationumber is not a number";
                        }
                    }
            }
        }
    };
    if (map.contains("layers")) walk(map["layers"]);
    return error.empty();
}

// What one play of a replay came to; frames count from the level's first frame.
struct Outcome {
    int hitFrame = -1;
    int exitFrame = -1;  // the frame the next scene became active
    std::string nextScene;
    bool collected = false;
    struct RatioChange {
        int frame, from, to;
    };
    std::vector<RatioChange> ratios;
    std::vector<std::string> errors;  // error lines the game logged
};

// Plays the events on the level from a save with the ratios open, headless without drawing,
// until a hit, the next scene or the replay's end and its tail.
Outcome play(const Options& base, const std::string& level, const std::set<int>& unlocked,
             std::vector<ReplayEvent> events) {
    ScratchFolder save;
    {
        engine::PreferenceStore prefs(save.path());
        prefs.setInt("16x", 1);
        for (int r : unlocked) prefs.setInt(std::to_string(r) + "x", 1);
        prefs.save();
    }
    Options o = base;
    o.headless = true;
    o.draw = false;
    o.scene = level;
    o.saveDir = save.path().string();
    o.replay.clear();
    o.trace.clear();
    o.traceFrames = false;
    o.screenshot.clear();
    o.record.clear();
    o.frames = -1;

    Outcome out;
    int frame = 0;
    bool firstScene = true;
    engine::trace::setSink([&](std::string_view ev, std::span<const engine::trace::Field> fields) {
        auto text = [&](std::string_view key) -> std::string {
            for (const auto& f : fields)
                if (f.key == key) return f.value.s;
            return {};
        };
        auto number = [&](std::string_view key) -> int {
            for (const auto& f : fields)
                if (f.key == key) return static_cast<int>(f.value.i);
            return 0;
        };
        if (ev == "hit" && out.hitFrame < 0) {
            out.hitFrame = frame;
        } else if (ev == "collect") {
            out.collected = true;
        } else if (ev == "ratio") {
            out.ratios.push_back({frame, number("prev"), number("cur")});
        } else if (ev == "scene") {
            // The level's own load comes first; any scene after it is where the exit led.
            if (!firstScene && out.exitFrame < 0) {
                out.exitFrame = frame;
                out.nextScene = text("name");
            }
            firstScene = false;
        }
    });
    engine::LogCapture capture;
    Game game(o);
    game.useReplay(std::move(events));
    std::string error;
    if (!game.start(error)) {
        engine::trace::setSink(nullptr);
        out.errors.push_back(error);
        return out;
    }
    game.stopWhen([&] {
        ++frame;
        return out.hitFrame >= 0 || out.exitFrame >= 0;
    });
    game.run();
    engine::trace::setSink(nullptr);
    for (const auto& line : capture.lines())
        if (line.level == engine::LogLevel::Error) out.errors.push_back(line.text);
    return out;
}

// A frame count as seconds of game time, to a tenth.
std::string seconds(int frames) {
    const int tenths = (frames * 10 + 30) / 60;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

const char* actionName(const ReplayEvent& e) {
    return e.kind == ReplayEvent::Kind::ScaleUp ? "scaleup" : "scaledown";
}

bool isRatioChange(const ReplayEvent& e) {
    return e.kind == ReplayEvent::Kind::ScaleUp || e.kind == ReplayEvent::Kind::ScaleDown;
}

// Reports what went wrong in a play that had to succeed; returns the number of problems.
int reportFailure(const std::string& what, const Outcome& run, bool needCollect,
                  std::ostream& report) {
    int problems = 0;
    for (const std::string& e : run.errors) {
        report << what << ": the game reported an error: " << e << "\n";
        ++problems;
    }
    if (run.hitFrame >= 0) {
        report << what << ": Pix is hit at frame " << run.hitFrame << "\n";
        ++problems;
    } else if (run.exitFrame < 0) {
        report << what << ": never reaches the exit\n";
        ++problems;
    }
    if (needCollect && !run.collected) {
        report << what << ": does not take the collectible\n";
        ++problems;
    }
    return problems;
}

// The level under check and the player who meets it: where it stands in the chain and the
// ratios the save holds open by then.
struct LevelUnderCheck {
    std::string level;
    fs::path content;
    std::set<int> unlocked;  // besides 16x, which is always open
    int place = 0;           // 1 for the chain's first level
    std::string stem;        // of the replay files, under the content root
    std::string solutionName;
};

// The levels of the build list's chain before this one; false when it is not in the chain.
bool levelsBefore(const json& build, const std::string& level, std::vector<std::string>& out) {
    if (!build.contains("scenes") || !build["scenes"].is_array()) return false;
    for (const json& s : build["scenes"]) {
        if (!s.is_string() || !isLevelName(s.get<std::string>())) continue;
        if (s.get<std::string>() == level) return true;
        out.push_back(s.get<std::string>());
    }
    return false;
}

// Finds the level in the chain and works out the save a playthrough has there; false with the
// line to report.
bool findLevel(const Options& options, LevelUnderCheck& out, std::string& error) {
    out.level = options.checkSolution;
    const std::string& level = out.level;
    out.content = resolveContentRoot(options.content, error);
    if (out.content.empty()) return false;
    json build;
    if (!readJson(out.content / "build.json", build, error)) return false;
    std::vector<std::string> earlier;
    if (!levelsBefore(build, level, earlier)) {
        error = level + ": not a level of the build list (build.json)";
        return false;
    }
    for (const std::string& e : earlier)
        if (!pickupsOf(out.content, e, out.unlocked, error)) {
            error = level + ": the save before it cannot be made: " + error;
            return false;
        }
    // A level with a pickup is met by a player who has not opened that ratio yet.
    std::set<int> own;
    if (!pickupsOf(out.content, level, own, error)) {
        error = level + ": " + error;
        return false;
    }
    for (int r : own) out.unlocked.erase(r);
    out.place = static_cast<int>(earlier.size()) + 1;
    out.stem = "replays/" + lowerFirst(level);
    out.solutionName = level + ": " + out.stem + ".replay";
    return true;
}

// "16x, 4x": the ratios open in the save the level is played from.
std::string openRatios(const std::set<int>& unlocked) {
    std::string ratios;
    for (int r : ResolutionRatios::values)
        if (r == 16 || unlocked.count(r))
            ratios += (ratios.empty() ? "" : ", ") + std::to_string(r) + "x";
    return ratios;
}

// What the solution's lines must be: ratio changes by action, so each can be left out, and
// from the third level on at least one. Returns the problems; `changes` gets the lines'
// indices.
int checkSolutionLines(const LevelUnderCheck& l, const std::vector<ReplayEvent>& solution,
                       std::vector<std::size_t>& changes, std::ostream& report) {
    int problems = 0;
    for (std::size_t i = 0; i < solution.size(); ++i) {
        const ReplayEvent& e = solution[i];
        if (isRatioChange(e)) changes.push_back(i);
        if (e.kind == ReplayEvent::Kind::PointerDown) {
            report << l.solutionName << ":" << e.line
                   << ": a pointer in a level's solution: change the ratio with scaleup and "
                      "scaledown lines, so each change can be checked\n";
            ++problems;
        }
    }
    if (changes.empty() && l.place >= kFirstLevelNeedingChanges) {
        report << l.solutionName << ": the solution makes no ratio change: from the third level on "
               << "every level needs the player's own ratio changes\n";
        ++problems;
    }
    return problems;
}

// Plays the solution once without each of its ratio changes: each must be needed, so that
// without it Pix is hit or never reaches the exit. Returns the changes not needed.
int checkChangesNeeded(const Options& options, const LevelUnderCheck& l,
                       const std::vector<ReplayEvent>& solution,
                       const std::vector<std::size_t>& changes, const Outcome& full,
                       std::ostream& report) {
    int problems = 0;
    for (std::size_t index : changes) {
        const ReplayEvent& change = solution[index];
        std::vector<ReplayEvent> without = solution;
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(index));
        const Outcome run = play(options, l.level, l.unlocked, std::move(without));
        std::string step = l.solutionName + ":" + std::to_string(change.line) + " (frame " +
                           std::to_string(change.frame) + ", " + actionName(change);
        std::string effect = ", no change";
        for (const auto& r : full.ratios)
            if (r.frame >= change.frame && r.frame <= change.frame + 1 && r.from != r.to) {
                effect = ", " + std::to_string(r.from) + "x to " + std::to_string(r.to) + "x";
                break;
            }
        step += effect + ")";
        if (run.hitFrame >= 0) {
            report << step << ": needed: without it Pix is hit at frame " << run.hitFrame << "\n";
        } else if (run.exitFrame < 0) {
            report << step << ": needed: without it the exit is never reached\n";
        } else {
            report << step << ": not needed: without it the solution still reaches "
                   << run.nextScene << " without a hit (frame " << run.exitFrame << ")\n";
            ++problems;
        }
    }
    return problems;
}

// The collectible's replay must take it and still reach the exit. Returns its problems.
int checkCollectReplay(const Options& options, const LevelUnderCheck& l, std::ostream& report) {
    std::string error;
    const auto collect = loadReplay(l.content / (l.stem + "_collect.replay"), error);
    if (!collect) {
        report << l.level << ": " << error << "\n";
        return 1;
    }
    const std::string collectName = l.level + ": " + l.stem + "_collect.replay";
    const Outcome run = play(options, l.level, l.unlocked, *collect);
    if (int n = reportFailure(collectName, run, true, report)) return n;
    report << collectName << ": takes the collectible and reaches " << run.nextScene << " at frame "
           << run.exitFrame << "\n";
    return 0;
}

void reportTotal(const std::string& level, int problems, std::ostream& report) {
    report << level << ": " << problems << " problem" << (problems == 1 ? "" : "s") << "\n";
}
}  // namespace

int runSolutionCheck(const Options& options, std::ostream& report) {
    LevelUnderCheck l;
    std::string error;
    if (!findLevel(options, l, error)) {
        report << error << "\n";
        return 1;
    }
    const auto solution = loadReplay(l.content / (l.stem + ".replay"), error);
    if (!solution) {
        report << l.level << ": " << error << "\n";
        return 1;
    }
    std::vector<std::size_t> changes;
    int problems = checkSolutionLines(l, *solution, changes, report);
    const std::string ratios = openRatios(l.unlocked);
    const Outcome full = play(options, l.level, l.unlocked, *solution);
    if (int n = reportFailure(l.solutionName, full, false, report)) {
        problems += n;
        report << l.level << ": (played from a save with " << ratios << " open)\n";
        reportTotal(l.level, problems, report);
        return problems;
    }
    report << l.solutionName << ": reaches " << full.nextScene << " at frame " << full.exitFrame
           << " (" << seconds(full.exitFrame) << " s) from a save with " << ratios << " open, with "
           << changes.size() << " ratio change" << (changes.size() == 1 ? "" : "s") << "\n";
    problems += checkChangesNeeded(options, l, *solution, changes, full, report);
    problems += checkCollectReplay(options, l, report);
    reportTotal(l.level, problems, report);
    return problems;
}

}  // namespace app
