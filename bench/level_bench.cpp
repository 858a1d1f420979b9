// The measured budgets of the shipped levels: every scene of the build list named "Level" and a
// number is measured, so a new level needs no change here. For each level:
//   - a frame of steady play (the player running and jumping) headless at 1920x1080 with
//     drawing, and without the renderer (logic and physics alone; the mixing of the sound, which
//     a window leaves to the sound thread, is its own figure), and a drawn frame during a
//     ratio cross-fade;
//   - one ratio change (the SetResolutionRatio call: every listener's handler) and one step of
//     the cross-fades it starts (the timed tasks of a frame in which the fades step);
//   - the level load, in a fresh game (nothing cached) and again in the same game;
//   - the time from starting the executable to its first drawn frame, and its peak memory;
//   - heap allocations per frame, with where the remaining ones come from.
// Then the scaling series: the bench's small level (bench/scaling) tiled to 4, 16, 64 and 256
// times its area, whose frame cost must stay flat at every step and whose load time must grow
// linearly. Each step's frames are measured in a fresh process of this bench, and the steps
// take turns round after round (--reps rounds, at least five), so they meet the same states of
// the machine; a step's frame is judged against the smallest map's of the same round. The
// budgets are printed as PASS or MISS after the benchmarks. Pin to one core for stable figures:
// taskset -c 2 level_bench.
//
// Flags of our own (the rest go to Google Benchmark): --levels A,B (only these levels),
// --reps N (repetitions of each benchmark, default 3), --no-scaling, --no-sites; alone,
// --write-scaled DIR writes the scaling series' content folder to DIR and names its scenes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameController.h"
#include "GameData.h"
#include "Player/Player.h"
#include "bench/alloc_count.h"
#include "bench/game_rig.h"
#include "bench/scaled_level.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/renderer.h"
#include "engine/render/tilemap.h"

namespace {

namespace fs = std::filesystem;
using bench::GameRig;

// ---- budgets ------------------------------------------------------------------------------
constexpr double kFrameBudgetMs = 16.7 * 0.25;  // a drawn frame: a quarter of 60 fps
constexpr double kLogicBudgetMs = 16.7 * 0.01;  // logic and physics: 1% of the frame
constexpr double kAudioBudgetMs = 16.7 * 0.01;  // mixing a frame's sound: 1% of the frame
constexpr double kRatioChangeBudgetMs = 0.5;    // one SetResolutionRatio call
constexpr double kLoadBudgetMs = 50;            // one level load
constexpr double kFirstFrameBudgetMs = 300;     // start of the program to its first frame
constexpr double kPeakMemoryBudgetMb = 200;     // the process's peak resident memory

constexpr int kWarmFrames = 480;      // every state of the steady bot comes round twice
constexpr int kMeasuredFrames = 240;  // one round of the steady bot
constexpr int kFadeFrames = 30;       // a cross-fade (25 steps 0.02 s apart) and a little more
constexpr int kRatioChanges = 40;
constexpr int kChildRuns = 5;
constexpr int kMemoryFrames = 600;
// The scaling series: the map repeated n x n times (1, 4, 16, 64 and 256 times the area).
const std::vector<int> kTilings = {1, 2, 4, 8, 16};
constexpr double kFlatFrameLimit = 1.10;  // any step's frame against the smallest map's
constexpr int kMinScalingRounds = 5;      // the steps take turns at least this often
constexpr double kLinearLoadLimit = 1.5;  // load cost per added area, step against first step

int g_reps = 3;

// ---- results ------------------------------------------------------------------------------
// Figures per key ("Level1/frame_draw"), one per repetition; the summary takes the minimum
// (the repetition least disturbed by the rest of the machine) and the median.
std::map<std::string, std::vector<double>> g_results;

void record(const std::string& key, double value) {
    g_results[key].push_back(value);
}

bool has(const std::string& key) {
    return g_results.count(key) && !g_results[key].empty();
}

double best(const std::string& key) {
    auto& v = g_results[key];
    return v.empty() ? NAN : *std::min_element(v.begin(), v.end());
}

double worst(const std::string& key) {
    auto& v = g_results[key];
    return v.empty() ? NAN : *std::max_element(v.begin(), v.end());
}

double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double ms(double seconds) {
    return seconds * 1000.0;
}

// The steady bot: half a second right with a jump, half a second back with a jump, so the
// player stays near the start (clear of the level's hazards) and every key is up at the end of
// each second.
void steadyInput(engine::InputSystem& input, long i) {
    const long phase = i % 60;
    if (phase == 0) input.injectKey("Right", true);
    if (phase == 8 || phase == 38) input.injectKey("Space", true);
    if (phase == 16 || phase == 46) input.injectKey("Space", false);
    if (phase == 30) {
        input.injectKey("Right", false);
        input.injectKey("Left", true);
    }
    if (phase == 59) input.injectKey("Left", false);
}

// Frames after a load that belong to the wipe showing the level, not to play.
constexpr int kAfterLoadFrames = 90;

bool playerHit(GameRig& rig) {
    engine::GameObject* o = rig.runtime().findWithTag("Player");
    Player* p = o ? o->getComponent<Player>() : nullptr;
    return p && p->IsHit();
}

// ---- the warm game ------------------------------------------------------------------------
// The game of the running benchmark, kept across its repetitions so each needs no new warm-up.
// One game lives at a time (the game's singletons follow the newest runtime).
struct WarmGame {
    std::string key;
    std::unique_ptr<GameRig> rig;
    long frame = 0;  // the steady bot's clock
    engine::Scene* scene = nullptr;
    long sinceLoad = 0;
    int restarts = 0;  // the level started again (the player died)
};

// One frame of the steady bot; false when it was no frame of steady play: the level loaded in
// it (a restart after a death), the wipe after that still runs, or the player is dying.
bool steadyFrame(WarmGame& g) {
    steadyInput(g.rig->input(), g.frame++);
    g.rig->frame();
    engine::Scene* now = g.rig->runtime().scenes().activeScene();
    if (now != g.scene) {
        g.scene = now;
        g.sinceLoad = 0;
        ++g.restarts;
        g.rig->markPhases();
        return false;
    }
    return ++g.sinceLoad >= kAfterLoadFrames && !playerHit(*g.rig);
}
WarmGame g_warm;

void dropWarmGame() {
    g_warm.rig.reset();
    g_warm.key.clear();
}

// The warm game of that level, made (loaded and warmed up) when it is not the running one; null
// with the reason in error when the level cannot be loaded.
GameRig* warmGame(const std::string& level, bool draw, const fs::path& content,
                  std::string& error) {
    const std::string key = level + (draw ? "/draw" : "/logic") + "@" + content.string();
    if (g_warm.key == key && g_warm.rig) return g_warm.rig.get();
    dropWarmGame();
    bench::RigOptions o;
    o.draw = draw;
    o.content = content;
    auto rig = std::make_unique<GameRig>(o);
    if (!rig->ok() || !rig->load(level)) {
        error = rig->error();
        return nullptr;
    }
    rig->markPhases();
    g_warm.rig = std::move(rig);
    g_warm.key = key;
    g_warm.frame = 0;
    g_warm.scene = g_warm.rig->runtime().scenes().activeScene();
    g_warm.sinceLoad = 0;
    g_warm.restarts = 0;
    for (int i = 0; i < kWarmFrames; ++i) steadyFrame(g_warm);
    return g_warm.rig.get();
}

GameRig* warmGame(benchmark::State& state, const std::string& level, bool draw,
                  const fs::path& content = {}) {
    std::string error;
    GameRig* rig = warmGame(level, draw, content, error);
    if (!rig) state.SkipWithError(error.c_str());
    return rig;
}

// ---- steady play --------------------------------------------------------------------------

// What frames of steady play cost: medians over the frames (milliseconds), allocations per
// frame, and what the last frame drew and held.
struct FrameFigures {
    double totalMs = NAN, logicMs = NAN, audioMs = NAN, allocs = NAN;
    double drawn = NAN, chunks = NAN, tested = NAN, bodies = NAN;
    int restarts = 0;
};

// Measures the frames of steady play the callback runs (it returns false for a frame that was
// no steady play); without drawing, the total is the game thread's logic and physics, since
// the mixing, which a window leaves to the sound device's thread, is a figure of its own.
template <class RunFrame>
FrameFigures measureFrames(GameRig& rig, bool draw, RunFrame runFrame) {
    std::vector<double> totals, logic, audio;
    totals.reserve(kMeasuredFrames);
    logic.reserve(kMeasuredFrames);
    audio.reserve(kMeasuredFrames);
    std::int64_t allocations = 0;
    FrameFigures f;
    const int restartsBefore = g_warm.restarts;
    runFrame([&] {
        const std::int64_t a0 = bench::allocationCount();
        if (!steadyFrame(g_warm)) return;
        allocations += bench::allocationCount() - a0;
        const bench::FramePhases& p = rig.phases();
        totals.push_back(draw ? p.total : p.total - p.audio);
        logic.push_back(p.total - p.draw - p.audio);
        audio.push_back(p.audio);
    });
    f.restarts = g_warm.restarts - restartsBefore;
    if (totals.empty()) return f;
    f.totalMs = ms(median(totals));
    f.logicMs = ms(median(logic));
    f.audioMs = ms(median(audio));
    f.allocs = double(allocations) / double(totals.size());
    if (auto* r = rig.renderer()) {
        f.drawn = r->stats().renderables;
        f.chunks = r->stats().chunksDrawn;
        f.tested = r->stats().tested;
    }
    if (const auto* physics = rig.runtime().service<engine::PhysicsWorld>())
        f.bodies = physics->bodyCount();
    return f;
}

// Records the figures under prefix and shows them as the benchmark's counters.
void reportFrames(benchmark::State& state, const FrameFigures& f, const std::string& prefix,
                  bool draw) {
    state.counters["restarts"] = f.restarts;
    if (std::isnan(f.totalMs)) {
        state.SkipWithError("no frame of steady play: the player kept dying");
        return;
    }
    const std::string k = prefix + (draw ? "/draw" : "/logic");
    record(k + "_ms", f.totalMs);
    record(k + "_logic_ms", f.logicMs);
    record(k + "_allocs", f.allocs);
    record(k + "_audio_ms", f.audioMs);
    state.counters["median_ms"] = f.totalMs;
    state.counters["audio_ms"] = f.audioMs;
    state.counters["logic_ms"] = f.logicMs;
    state.counters["allocs_per_frame"] = f.allocs;
    for (auto [name, value] : {std::pair{"drawn", f.drawn}, std::pair{"chunks", f.chunks},
                               std::pair{"tested", f.tested}, std::pair{"bodies", f.bodies}})
        if (!std::isnan(value)) state.counters[name] = value;
}

void frameBenchmark(benchmark::State& state, const std::string& level, bool draw,
                    const std::string& prefix, const fs::path& content) {
    GameRig* rig = warmGame(state, level, draw, content);
    if (!rig) return;
    const FrameFigures f = measureFrames(*rig, draw, [&](auto frame) {
        for (auto _ : state) frame();
    });
    reportFrames(state, f, prefix, draw);
}

// ---- ratio changes and cross-fades ---------------------------------------------------------

// The level's ratios, in the selector's order (16 first).
std::vector<int> enabledRatios() {
    std::vector<int> out;
    for (auto [ratio, on] : GameData::Instance().ResolutionRatioEnableTable())
        if (on) out.push_back(ratio);
    return out;
}

// The ratio after the current one, going back and forth along the selector's marks.
int nextRatio(const std::vector<int>& ratios, int& index, int& direction) {
    if (ratios.size() < 2) return ratios.empty() ? 0 : ratios[0];
    if (index + direction < 0 || index + direction >= int(ratios.size())) direction = -direction;
    index += direction;
    return ratios[std::size_t(index)];
}

// The alpha of the first tilemap of a ratio's map: it moves once per cross-fade step.
float mapAlpha(int ratio) {
    GameController* gc = GameController::Instance();
    if (!gc) return 0;
    const std::string name = "Tilemaps_" + std::to_string(ratio) + "x";
    for (auto& [n, obj] : gc->name2Tilemap) {
        if (n != name) continue;
        auto it = gc->tilemap2Children.find(obj);
        if (it == gc->tilemap2Children.end() || it->second.empty()) return 0;
        auto* tm = it->second.front()->gameObject().getComponent<engine::Tilemap>();
        return tm ? tm->color.a : 0;
    }
    return 0;
}

void ratioBenchmark(benchmark::State& state, const std::string& level) {
    GameRig* rig = warmGame(state, level, false);
    if (!rig) return;
    const std::vector<int> ratios = enabledRatios();
    if (ratios.size() < 2) {
        state.SkipWithError("fewer than two ratios to change between");
        return;
    }
    int index = 0, direction = 1;
    for (std::size_t i = 0; i < ratios.size(); ++i)
        if (ratios[i] == GameData::Instance().GetResolutionRatio()) index = int(i);
    std::vector<double> changes, steps;
    long changeAllocs = 0, fadeAllocs = 0, fadeFrames = 0;
    for (auto _ : state) {
        const int ratio = nextRatio(ratios, index, direction);
        const std::int64_t a0 = bench::allocationCount();
        const double t0 = bench::now();
        GameData::Instance().SetResolutionRatio(ratio);
        const double t = bench::now() - t0;
        changeAllocs += bench::allocationCount() - a0;
        state.SetIterationTime(t);
        changes.push_back(t);
        // The fades run in the timed-task phase; a frame in which the incoming map's alpha
        // moves is a frame with a fade step.
        for (int f = 0; f < kFadeFrames; ++f) {
            const float before = mapAlpha(ratio);
            const std::int64_t f0 = bench::allocationCount();
            rig->frame();
            fadeAllocs += bench::allocationCount() - f0;
            ++fadeFrames;
            if (mapAlpha(ratio) != before) steps.push_back(rig->phases().tasks);
        }
    }
    record(level + "/ratio_change_ms", ms(median(changes)));
    record(level + "/ratio_change_allocs", double(changeAllocs) / changes.size());
    record(level + "/fade_step_ms", ms(median(steps)));
    record(level + "/fade_allocs", double(fadeAllocs) / fadeFrames);
    state.counters["fade_step_ms"] = ms(median(steps));
    state.counters["allocs_per_change"] = double(changeAllocs) / changes.size();
    state.counters["allocs_per_fade_frame"] = double(fadeAllocs) / fadeFrames;
}

// Drawn frames while the maps cross-fade: a ratio change every kFadeFrames frames.
void fadeFrameBenchmark(benchmark::State& state, const std::string& level) {
    GameRig* rig = warmGame(state, level, true);
    if (!rig) return;
    const std::vector<int> ratios = enabledRatios();
    int index = 0, direction = 1;
    for (std::size_t i = 0; i < ratios.size(); ++i)
        if (ratios[i] == GameData::Instance().GetResolutionRatio()) index = int(i);
    std::vector<double> totals;
    long n = 0;
    for (auto _ : state) {
        if (n++ % kFadeFrames == 0)
            GameData::Instance().SetResolutionRatio(nextRatio(ratios, index, direction));
        rig->frame();
        totals.push_back(rig->phases().total);
    }
    record(level + "/fade_draw_ms", ms(median(totals)));
    record(level + "/fade_draw_max_ms", ms(*std::max_element(totals.begin(), totals.end())));
    state.counters["median_ms"] = ms(median(totals));
}

// ---- loads --------------------------------------------------------------------------------

// A level load as the player meets it: the game started as the executable starts it (the first
// scene of the build list, whose sound manager decodes every clip once and stays), then the
// frame in which the level loads and draws its first picture, and a restart of the level the
// same way. A fresh game loading the level as its first scene (--scene) decodes everything
// itself: reported beside it, not judged.
void loadBenchmark(benchmark::State& state, const std::string& level, const std::string& prefix,
                   const fs::path& content) {
    dropWarmGame();
    std::vector<double> inGame, restart, fresh;
    bench::RigOptions o;
    o.content = content;
    auto loadingFrame = [&](GameRig& rig, double& seconds) {
        const double start = bench::now();
        auto op = rig.runtime().scenes().load(level);
        rig.frame();
        seconds = bench::now() - start;
        return !op->failed && *op->done;
    };
    for (auto _ : state) {
        double first = 0, again = 0, alone = 0;
        {
            GameRig rig(o);
            if (!rig.ok() || !rig.load(level, &alone)) {
                state.SkipWithError(rig.error().c_str());
                return;
            }
        }
        GameRig rig(o);
        if (!rig.ok() || !rig.load(rig.runtime().scenes().buildList().front())) {
            state.SkipWithError(rig.error().c_str());
            return;
        }
        rig.frame();
        if (!loadingFrame(rig, first) || !loadingFrame(rig, again)) {
            state.SkipWithError(("cannot load " + level).c_str());
            return;
        }
        state.SetIterationTime(first);
        inGame.push_back(first);
        restart.push_back(again);
        fresh.push_back(alone);
    }
    record(prefix + "/load_ms", ms(median(inGame)));
    record(prefix + "/load_warm_ms", ms(median(restart)));
    record(prefix + "/load_fresh_ms", ms(median(fresh)));
    state.counters["restart_ms"] = ms(median(restart));
    state.counters["fresh_game_ms"] = ms(median(fresh));
}

// ---- the executable -------------------------------------------------------------------------

struct ChildRun {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

// Runs the game's executable with these arguments (no shell), its output discarded.
ChildRun runGame(const std::vector<std::string>& args) {
    std::vector<std::string> all = {RESOLUTE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ChildRun out;
    const double start = bench::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            dup2(fileno(null), STDERR_FILENO);
        }
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return out;
    out.seconds = bench::now() - start;
    out.peakKb = usage.ru_maxrss;
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

// ---- a scaling step in a process of its own ---------------------------------------------
// Each step of the scaling series plays in a fresh process of this bench, so no step inherits
// the heap and the page cache that the load of a larger map left behind, and the steps take
// turns (forward, then backward) so a drift of the machine's speed meets each of them alike.

constexpr const char* kStepFlag = "--frames-of";  // --frames-of SCENE CONTENT draw|logic

// The figures as the child prints them: one line of numbers in FrameFigures' order.
std::string printedFigures(const FrameFigures& f) {
    char line[256];
    std::snprintf(line, sizeof line, "figures %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %d\n",
                  f.totalMs, f.logicMs, f.audioMs, f.allocs, f.drawn, f.chunks, f.tested, f.bodies,
                  f.restarts);
    return line;
}

bool parsedFigures(const std::string& text, FrameFigures& f) {
    const std::size_t at = text.rfind("figures ");
    return at != std::string::npos &&
           std::sscanf(text.c_str() + at, "figures %lf %lf %lf %lf %lf %lf %lf %lf %d", &f.totalMs,
                       &f.logicMs, &f.audioMs, &f.allocs, &f.drawn, &f.chunks, &f.tested, &f.bodies,
                       &f.restarts) == 9;
}

// The child's side: warms the scene up, measures one round of steady play and prints it.
int framesOfStep(const std::string& scene, const fs::path& content, bool draw) {
    std::string error;
    GameRig* rig = warmGame(scene, draw, content, error);
    if (!rig) {
        std::fprintf(stderr, "level_bench: %s\n", error.c_str());
        return 2;
    }
    const FrameFigures f = measureFrames(*rig, draw, [](auto frame) {
        for (int i = 0; i < kMeasuredFrames; ++i) frame();
    });
    dropWarmGame();
    std::fputs(printedFigures(f).c_str(), stdout);
    return 0;
}

// Runs this bench again with these arguments (no shell) and returns what it printed; false
// when it could not run or did not end well.
bool runSelf(const std::vector<std::string>& args, std::string& output) {
    std::vector<std::string> all = {"/proc/self/exe"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    output.clear();
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One round of a scaling step, measured in a fresh process.
void stepBenchmark(benchmark::State& state, const std::string& scene, const fs::path& content,
                   bool draw) {
    dropWarmGame();
    FrameFigures f;
    for (auto _ : state) {
        std::string output;
        if (!runSelf({kStepFlag, scene, content.string(), draw ? "draw" : "logic"}, output) ||
            !parsedFigures(output, f)) {
            state.SkipWithError(("the step's own process failed: " + output).c_str());
            return;
        }
        state.SetIterationTime(f.totalMs / 1000.0);
    }
    reportFrames(state, f, scene, draw);
}

// --write-scaled DIR: the scaling series' content folder, written to DIR for other benches
// (the window bench plays its maps in a real window).
int writeScaled(const fs::path& dir) {
    std::string error;
    auto scaled =
        bench::ScaledContent::make(bench::shippedContent(), bench::ScaledContent::baseScene(),
                                   bench::ScaledContent::baseMap(), kTilings, error);
    std::error_code ec;
    if (scaled) fs::copy(scaled->root(), dir, fs::copy_options::recursive, ec);
    if (!scaled || ec) {
        std::fprintf(stderr, "level_bench: cannot write the scaling series to %s: %s\n",
                     dir.string().c_str(), scaled ? ec.message().c_str() : error.c_str());
        return 2;
    }
    for (int n : kTilings) std::printf("%s\n", bench::ScaledContent::sceneName(n).c_str());
    return 0;
}

// A save with every ratio unlocked, as a player who has been through the game has.
void unlockedSave(const fs::path& dir) {
    engine::PreferenceStore prefs(dir);
    for (const char* key : {"16x", "8x", "4x", "2x", "1x"}) prefs.setInt(key, 1);
    prefs.save();
}

// From starting the program (fork and exec) to the end of a run of one drawn frame.
void firstFrameBenchmark(benchmark::State& state, const std::string& scene) {
    dropWarmGame();
    std::vector<double> times;
    for (auto _ : state) {
        bench::TempFolder save("bench-first");
        std::vector<std::string> args = {"--headless", "--frames", "1", "--save-dir",
                                         save.path().string()};
        if (!scene.empty()) args.insert(args.end(), {"--scene", scene});
        const ChildRun run = runGame(args);
        if (!run.ok) {
            state.SkipWithError("the game did not run to its end");
            return;
        }
        state.SetIterationTime(run.seconds);
        times.push_back(run.seconds);
    }
    record((scene.empty() ? std::string("game") : scene) + "/first_frame_ms", ms(median(times)));
}

// A replay that runs back and forth, jumps and changes the ratio every second.
void writeBusyReplay(const fs::path& file, int frames) {
    std::ofstream out(file);
    out << "# the level benchmark's busy player\n";
    for (int f = 0; f < frames; f += 60) {
        out << f << " move " << ((f / 60) % 4 < 2 ? 1 : -1) << " 0\n";
        out << f + 20 << " jump down\n" << f + 30 << " jump up\n";
        out << f + 40 << ((f / 60) % 8 < 4 ? " scaledown\n" : " scaleup\n");
    }
}

// Peak resident memory of the executable playing the level for ten seconds.
void memoryBenchmark(benchmark::State& state, const std::string& scene) {
    dropWarmGame();
    for (auto _ : state) {
        bench::TempFolder save("bench-memory");
        unlockedSave(save.path());
        const fs::path replay = save.path() / "busy.replay";
        writeBusyReplay(replay, kMemoryFrames);
        const ChildRun run =
            runGame({"--headless", "--frames", std::to_string(kMemoryFrames), "--save-dir",
                     save.path().string(), "--scene", scene, "--replay", replay.string()});
        if (!run.ok) {
            state.SkipWithError("the game did not run to its end");
            return;
        }
        state.SetIterationTime(run.seconds);
        state.counters["peak_MB"] = run.peakKb / 1024.0;
        record(scene + "/peak_mb", run.peakKb / 1024.0);
    }
}

// ---- allocation sites ----------------------------------------------------------------------

void printSites(const char* what, const std::vector<bench::AllocationSite>& sites, long frames) {
    long total = 0;
    for (auto& s : sites) total += s.count;
    std::printf("  %s: %.2f allocations per frame\n", what, frames ? double(total) / frames : 0.0);
    int shown = 0;
    for (auto& s : sites) {
        if (++shown > 8) break;
        std::printf("    %6.2f/frame  ", double(s.count) / frames);
        for (std::size_t i = 0; i < s.frames.size(); ++i)
            std::printf("%s%s", i ? "\n                   <- " : "", s.frames[i].c_str());
        std::printf("\n");
    }
}

// Adds sites to a tally, most frequent first.
void merge(std::vector<bench::AllocationSite>& into,
           const std::vector<bench::AllocationSite>& add) {
    for (const auto& s : add) {
        auto it = std::find_if(into.begin(), into.end(),
                               [&](const auto& f) { return f.frames == s.frames; });
        if (it == into.end())
            into.push_back(s);
        else
            it->count += s.count;
    }
    std::sort(into.begin(), into.end(), [](auto& a, auto& b) { return a.count > b.count; });
}

// Where the allocations of steady play and of fading frames come from.
void allocationSites(const std::string& level, bool playable) {
    dropWarmGame();
    bench::RigOptions o;
    WarmGame g;
    g.rig = std::make_unique<GameRig>(o);
    if (!g.rig->ok() || !g.rig->load(level)) return;
    GameRig& rig = *g.rig;
    g.scene = rig.runtime().scenes().activeScene();
    for (int i = 0; i < kWarmFrames; ++i) steadyFrame(g);
    std::printf("%s\n", level.c_str());
    // Only frames of steady play count, as in the frame benchmark.
    long steadyFrames = 0;
    bench::startRecordingSites();
    for (int i = 0; i < kMeasuredFrames; ++i) {
        const int mark = bench::recordedSites();
        if (steadyFrame(g))
            ++steadyFrames;
        else
            bench::forgetRecordedSince(mark);
    }
    printSites("steady play, drawn", bench::stopRecordingSites(), steadyFrames);
    if (!playable) return;
    const std::vector<int> ratios = enabledRatios();
    int index = 0, direction = 1;
    long fadeFrames = 0;
    std::vector<bench::AllocationSite> fade;
    // One round through every ratio first: each map builds its picture the first time it shows.
    for (int c = 0; c < 2 * int(ratios.size()); ++c) {
        GameData::Instance().SetResolutionRatio(nextRatio(ratios, index, direction));
        for (int f = 0; f < kFadeFrames; ++f) rig.frame();
    }
    for (int c = 0; c < 8; ++c) {
        GameData::Instance().SetResolutionRatio(nextRatio(ratios, index, direction));
        bench::startRecordingSites();
        for (int f = 0; f < kFadeFrames; ++f, ++fadeFrames) rig.frame();
        merge(fade, bench::stopRecordingSites());
    }
    printSites("frames of a cross-fade, drawn", fade, fadeFrames);
}

// ---- the summary ----------------------------------------------------------------------------

std::string fmt(double v, const char* f = "%.3f") {
    if (std::isnan(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

void printTable(const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> w(header.size());
    for (std::size_t i = 0; i < header.size(); ++i) w[i] = header[i].size();
    for (auto& r : rows)
        for (std::size_t i = 0; i < r.size(); ++i) w[i] = std::max(w[i], r[i].size());
    auto line = [&](const std::vector<std::string>& r) {
        std::printf("|");
        for (std::size_t i = 0; i < r.size(); ++i) std::printf(" %*s |", int(w[i]), r[i].c_str());
        std::printf("\n");
    };
    line(header);
    std::printf("|");
    for (std::size_t i = 0; i < w.size(); ++i)
        std::printf("%s|", std::string(w[i] + 2, '-').c_str());
    std::printf("\n");
    for (auto& r : rows) line(r);
}

struct Verdict {
    std::string what;
    double worst = NAN;
    double limit = 0;
    std::string where;
    std::string unit;
};

void verdict(const Verdict& v) {
    const bool pass = !std::isnan(v.worst) && v.worst <= v.limit;
    std::printf("  %s  %-44s %s %s (limit %s %s%s)\n", pass ? "PASS" : "MISS", v.what.c_str(),
                fmt(v.worst).c_str(), v.unit.c_str(), fmt(v.limit).c_str(), v.unit.c_str(),
                v.where.empty() ? "" : (", worst: " + v.where).c_str());
}

// The largest figure of a key over the levels, and which level had it.
Verdict worstOf(const std::string& what, const std::vector<std::string>& scenes,
                const std::string& metric, double limit, const std::string& unit) {
    Verdict v{what, NAN, limit, "", unit};
    for (const std::string& s : scenes) {
        const std::string key = s + "/" + metric;
        if (!has(key)) continue;
        if (std::isnan(v.worst) || best(key) > v.worst) {
            v.worst = best(key);
            v.where = s;
        }
    }
    return v;
}

void summary(const std::vector<std::string>& levels, const std::vector<std::string>& playable,
             const std::vector<int>& tilings, const std::string& scaledFrom) {
    std::printf(
        "\n== Resolute levels: figures (best of %d repetitions; a frame figure is the "
        "median of its repetition's frames) ==\n\n",
        g_reps);
    std::vector<std::vector<std::string>> rows;
    for (const std::string& l : levels) {
        const double drawMs = best(l + "/draw_ms"), logicMs = best(l + "/logic_ms");
        rows.push_back(
            {l, fmt(1000.0 / drawMs, "%.0f"), fmt(1000.0 / logicMs, "%.0f"), fmt(drawMs, "%.2f"),
             fmt(best(l + "/fade_draw_ms"), "%.2f"), fmt(best(l + "/logic_ms")),
             fmt(best(l + "/logic_audio_ms")), fmt(best(l + "/ratio_change_ms")),
             fmt(best(l + "/fade_step_ms"), "%.4f"), fmt(best(l + "/load_ms"), "%.1f"),
             fmt(best(l + "/load_warm_ms"), "%.1f"), fmt(best(l + "/load_fresh_ms"), "%.0f"),
             fmt(best(l + "/first_frame_ms"), "%.0f"), fmt(worst(l + "/peak_mb"), "%.0f"),
             fmt(best(l + "/draw_allocs"), "%.2f") + " / " +
                 fmt(best(l + "/logic_allocs"), "%.2f") + " / " +
                 fmt(best(l + "/fade_allocs"), "%.2f")});
    }
    printTable({"level", "fps 1080p", "fps no draw", "frame ms", "fading frame ms", "logic ms",
                "audio ms", "ratio change ms", "fade step ms", "load ms", "restart ms",
                "fresh load ms", "first frame ms", "peak MB", "allocs/frame draw/logic/fade"},
               rows);
    std::printf("\n  game start (first scene of the build list) to its first drawn frame: %s ms\n",
                fmt(best("game/first_frame_ms"), "%.0f").c_str());

    if (!tilings.empty()) {
        std::printf("\n== Scaling: %s tiled ==\n\n", scaledFrom.c_str());
        std::vector<std::vector<std::string>> srows;
        const std::string base = bench::ScaledContent::sceneName(tilings.front());
        for (int n : tilings) {
            const std::string s = bench::ScaledContent::sceneName(n);
            const double area = best(s + "/cells") / best(base + "/cells");
            srows.push_back(
                {s, fmt(best(s + "/width"), "%.0f") + " x " + fmt(best(s + "/height"), "%.0f"),
                 fmt(area, "%.0f"), fmt(best(s + "/draw_ms"), "%.2f"), fmt(best(s + "/logic_ms")),
                 fmt(best(s + "/load_ms"), "%.1f"), fmt(best(s + "/load_fresh_ms"), "%.0f")});
        }
        printTable({"map", "cells", "area", "frame ms", "logic ms", "load ms", "fresh load ms"},
                   srows);
    }

    std::printf("\n== Budgets ==\n\n");
    std::vector<std::string> withGame = levels;
    withGame.push_back("game");
    std::vector<Verdict> verdicts;
    // A frame of a level is its steady frame or its fading frame, whichever costs more.
    for (const std::string& l : levels)
        if (has(l + "/fade_draw_ms") && best(l + "/fade_draw_ms") > best(l + "/draw_ms"))
            g_results[l + "/any_draw_ms"] = g_results[l + "/fade_draw_ms"];
        else
            g_results[l + "/any_draw_ms"] = g_results[l + "/draw_ms"];
    verdict(worstOf("frame at 1920x1080 (logic, physics, drawing)", levels, "any_draw_ms",
                    kFrameBudgetMs, "ms"));
    verdict(worstOf("logic and physics of a frame", levels, "logic_ms", kLogicBudgetMs, "ms"));
    verdict(worstOf("mixing the sound of a frame", levels, "logic_audio_ms", kAudioBudgetMs, "ms"));
    verdict(worstOf("one ratio change", playable, "ratio_change_ms", kRatioChangeBudgetMs, "ms"));
    verdict(worstOf("one level load (its frame, in the running game)", levels, "load_ms",
                    kLoadBudgetMs, "ms"));
    verdict(worstOf("program start to first frame", withGame, "first_frame_ms", kFirstFrameBudgetMs,
                    "ms"));
    // Peak memory is judged on the worst run, not the best.
    Verdict mem{"peak memory", NAN, kPeakMemoryBudgetMb, "", "MB"};
    for (const std::string& l : levels)
        if (has(l + "/peak_mb") && (std::isnan(mem.worst) || worst(l + "/peak_mb") > mem.worst)) {
            mem.worst = worst(l + "/peak_mb");
            mem.where = l;
        }
    verdict(mem);
    Verdict allocs{"allocations per frame, steady play and fades", NAN, 0, "", "/frame"};
    for (const std::string& l : levels)
        for (const char* m : {"/draw_allocs", "/logic_allocs", "/fade_allocs"})
            if (has(l + m) && (std::isnan(allocs.worst) || best(l + m) > allocs.worst)) {
                allocs.worst = best(l + m);
                allocs.where = l + " (" + std::string(m + 1) + ")";
            }
    verdict(allocs);
    if (tilings.size() >= 3) {
        const std::string a = bench::ScaledContent::sceneName(tilings[0]);
        auto area = [&](const std::string& s) { return best(s + "/cells") / best(a + "/cells"); };
        // Flat: every larger map's frame within a tenth of the smallest's (a check of the
        // largest alone misses a bump in the middle of the series). Each round's step is
        // set against the smallest map of the same round and the median of those ratios is
        // judged: the machine's speed drifts by half within minutes, so the best of each step
        // alone may come from different speeds.
        for (std::size_t i = 1; i < tilings.size(); ++i) {
            const std::string b = bench::ScaledContent::sceneName(tilings[i]);
            Verdict flat{"frame cost flat: " + fmt(area(b), "%.0f") + "x the area, frame ratio",
                         NAN, kFlatFrameLimit, "", ""};
            const auto& steps = g_results[b + "/draw_ms"];
            const auto& smallest = g_results[a + "/draw_ms"];
            std::vector<double> ratios;
            for (std::size_t r = 0; r < std::min(steps.size(), smallest.size()); ++r)
                ratios.push_back(steps[r] / smallest[r]);
            flat.worst = median(ratios);
            verdict(flat);
        }
        // Linear: each added unit of area costs the same load time on the way to every larger
        // map as on the way to the second one (1 is linear; above it grows faster).
        const std::string m = bench::ScaledContent::sceneName(tilings[1]);
        const double toSecond = (best(m + "/load_ms") - best(a + "/load_ms")) / (area(m) - 1);
        for (std::size_t i = 2; i < tilings.size(); ++i) {
            const std::string b = bench::ScaledContent::sceneName(tilings[i]);
            Verdict linear{"load linear in the area: cost per added area, " + fmt(area(b), "%.0f") +
                               "x / " + fmt(area(m), "%.0f") + "x",
                           NAN, kLinearLoadLimit, "", ""};
            linear.worst =
                ((best(b + "/load_ms") - best(a + "/load_ms")) / (area(b) - 1)) / toSecond;
            verdict(linear);
        }
    }
}

// Whether a level has ratio maps: a fresh game loads it and looks for its controller.
bool isPlayable(const std::string& level) {
    bench::RigOptions o;
    o.draw = false;
    GameRig rig(o);
    if (!rig.ok() || !rig.load(level)) return false;
    rig.frame();  // the controller gathers its maps on the first frame
    GameController* gc = GameController::Instance();
    return gc && !gc->name2Tilemap.empty() && enabledRatios().size() >= 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], kStepFlag) == 0)
        return framesOfStep(argv[2], argv[3], std::strcmp(argv[4], "draw") == 0);
    if (argc == 3 && std::strcmp(argv[1], "--write-scaled") == 0) return writeScaled(argv[2]);
    std::vector<std::string> only;
    bool scaling = true, sites = true;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--levels" && i + 1 < argc) {
            std::string list = argv[++i];
            for (std::size_t p = 0; p <= list.size();) {
                const std::size_t c = std::min(list.find(',', p), list.size());
                if (c > p) only.push_back(list.substr(p, c - p));
                p = c + 1;
            }
        } else if (a == "--reps" && i + 1 < argc) {
            g_reps = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--no-scaling") {
            scaling = false;
        } else if (a == "--no-sites") {
            sites = false;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restc = int(rest.size());
    benchmark::Initialize(&restc, rest.data());

    std::vector<std::string> levels, playable;
    {
        GameRig probe(bench::RigOptions{});
        if (!probe.ok()) {
            std::fprintf(stderr, "level_bench: %s\n", probe.error().c_str());
            return 2;
        }
        for (const std::string& l : probe.levels())
            if (only.empty() || std::find(only.begin(), only.end(), l) != only.end())
                levels.push_back(l);
    }
    if (levels.empty()) {
        std::fprintf(stderr, "level_bench: the build list names no level to measure\n");
        return 2;
    }
    for (const std::string& l : levels)
        if (isPlayable(l)) playable.push_back(l);
    auto isPlay = [&](const std::string& l) {
        return std::find(playable.begin(), playable.end(), l) != playable.end();
    };

    auto reg = [](const std::string& name, auto fn) {
        auto* b = benchmark::RegisterBenchmark(name.c_str(), fn);
        b->Unit(benchmark::kMillisecond)->Repetitions(g_reps)->DisplayAggregatesOnly(g_reps > 1);
        return b;
    };
    for (const std::string& l : levels) {
        reg("Frame/" + l + "/draw1080p", [l](benchmark::State& s) {
            frameBenchmark(s, l, true, l, {});
        })->Iterations(kMeasuredFrames);
        reg("Frame/" + l + "/noDraw", [l](benchmark::State& s) {
            frameBenchmark(s, l, false, l, {});
        })->Iterations(kMeasuredFrames);
        if (isPlay(l)) {
            reg("FadeFrame/" + l + "/draw1080p", [l](benchmark::State& s) {
                fadeFrameBenchmark(s, l);
            })->Iterations(kFadeFrames * 8);
            reg("RatioChange/" + l, [l](benchmark::State& s) { ratioBenchmark(s, l); })
                ->Iterations(kRatioChanges)
                ->UseManualTime();
        }
        reg("Load/" + l, [l](benchmark::State& s) { loadBenchmark(s, l, l, {}); })
            ->Iterations(kChildRuns)
            ->UseManualTime();
        reg("FirstFrame/" + l, [l](benchmark::State& s) { firstFrameBenchmark(s, l); })
            ->Iterations(kChildRuns)
            ->UseManualTime();
        reg("PeakMemory/" + l, [l](benchmark::State& s) { memoryBenchmark(s, l); })
            ->Iterations(1)
            ->UseManualTime();
    }
    reg("FirstFrame/game", [](benchmark::State& s) { firstFrameBenchmark(s, ""); })
        ->Iterations(kChildRuns)
        ->UseManualTime();

    // The scaling series, from the bench's own small level.
    std::unique_ptr<bench::ScaledContent> scaled;
    std::vector<int> tilings;
    std::string scaledFrom;
    if (scaling) {
        std::string error;
        scaled =
            bench::ScaledContent::make(bench::shippedContent(), bench::ScaledContent::baseScene(),
                                       bench::ScaledContent::baseMap(), kTilings, error);
        if (!scaled)
            std::fprintf(stderr, "level_bench: no scaling series: %s\n", error.c_str());
        else
            scaledFrom = bench::ScaledContent::baseMap().filename().string();
        if (scaled) {
            tilings = kTilings;
            const fs::path root = scaled->root();
            for (int n : tilings) {
                const std::string s = bench::ScaledContent::sceneName(n);
                record(s + "/width", scaled->mapWidth(n));
                record(s + "/height", scaled->mapHeight(n));
                record(s + "/cells", double(scaled->mapWidth(n)) * scaled->mapHeight(n));
            }
            // The frames: the steps take turns, round after round, each in its own process.
            for (int round = 0; round < std::max(g_reps, kMinScalingRounds); ++round)
                for (std::size_t i = 0; i < tilings.size(); ++i) {
                    const int n = tilings[round % 2 ? tilings.size() - 1 - i : i];
                    const std::string s = bench::ScaledContent::sceneName(n);
                    const std::string r = "/round:" + std::to_string(round + 1);
                    for (bool draw : {true, false})
                        reg("Scaled/" + s + (draw ? "/draw1080p" : "/noDraw") + r,
                            [s, root, draw](benchmark::State& st) {
                                stepBenchmark(st, s, root, draw);
                            })
                            ->Iterations(1)
                            ->Repetitions(1)
                            ->UseManualTime();
                }
            for (int n : tilings) {
                const std::string s = bench::ScaledContent::sceneName(n);
                reg("Scaled/" + s + "/load",
                    [s, root](benchmark::State& st) { loadBenchmark(st, s, s, root); })
                    ->Iterations(kChildRuns)
                    ->UseManualTime();
            }
        }
    }

    benchmark::RunSpecifiedBenchmarks();
    dropWarmGame();
    benchmark::Shutdown();

    if (sites) {
        std::printf(
            "\n== Where the remaining allocations come from (innermost caller first) ==\n\n");
        for (const std::string& l : levels) allocationSites(l, isPlay(l));
    }
    summary(levels, playable, tilings, scaledFrom);
    return 0;
}
