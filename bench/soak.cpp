// The soak: a bot with seeded random input plays every shipped level (each scene "Level<n>" of
// the build list) through the real game, headless with drawing: it runs, jumps, changes the
// ratio, pauses and resumes (GameController::SetPause), dies on purpose now and then (a hazard's
// hit) besides the deaths it finds, and goes round the levels through the game's own scene
// switches (screen capture and wipe). It starts at the build list's first scene, as the game
// does, and walks on from wherever the game takes it (a finished level, the ending).
//
// It fails (exit status 1) on an error logged by the game, on a level it never reached, and on
// growth from one round of the levels to the next: more live objects or timed tasks when the
// same level starts again, more cached assets once every level has been seen, or more heap in use
// than a small allowance. It prints the summary: frames, levels, deaths, ratio changes,
// pauses, peak memory at the first and the last level.
//
//   soak [--frames N] [--seed S] [--width W] [--height H] [--growth-mb M]
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "GameController.h"
#include "LevelManager.h"
#include "Player/Player.h"
#include "bench/game_rig.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/trace.h"
#include "engine/input/input_system.h"

namespace {

struct Options {
    long frames = 100000;
    std::uint64_t seed = 1;
    int width = 640, height = 360;  // drawn small: every path runs, the soak runs quicker
    double growthMb = 2;            // heap held at a level's start, second round to last
};

// VmRSS and VmHWM of this process, in MB.
void memory(double& rss, double& peak) {
    rss = peak = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) rss = std::atof(line.c_str() + 6) / 1024.0;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024.0;
    }
}

// The name of the sound manager's objects for world sounds (prefabs/scene_sound.json).
constexpr const char* kSceneSound = "SceneSound";

// What a level looks like just after it started: compared round by round. Tasks without an
// owner (the level manager's scene switch in flight) are checked once the game is quiet.
struct Sample {
    int round = 0;
    int objects = 0;
    int tasks = 0;
    int assets = 0;
    double rss = 0, peak = 0;
    double heap = 0;  // bytes the game holds from the allocator, MB
    long frame = 0;
    std::map<std::string, int> names;   // live objects by name, to tell what grew
    std::map<std::string, int> owners;  // timed tasks by owner ("object: Component")
};

// The names that are more numerous in b than in a, with the difference.
std::string grown(const std::map<std::string, int>& a, const std::map<std::string, int>& b) {
    std::string out;
    for (const auto& [name, n] : b) {
        auto it = a.find(name);
        const int before = it == a.end() ? 0 : it->second;
        if (n > before) out += (out.empty() ? "" : ", ") + name + " +" + std::to_string(n - before);
    }
    return out;
}

struct Counts {
    long levelStarts = 0, otherScenes = 0, deaths = 0, forcedDeaths = 0, ratioChanges = 0,
         pauses = 0, captures = 0, switches = 0, errors = 0, warnings = 0;
};

class Bot {
  public:
    Bot(bench::GameRig& rig, const Options& o) : rig_(rig), o_(o), gen_(o.seed) {
        const std::size_t n = std::max<std::size_t>(1, rig.levels().size());
        // Three rounds at least, so growth shows from the second round to the last.
        visitFrames_ = std::clamp<long>(o.frames / long(3 * n), 120, 3000);
    }

    void onScene(const std::string& name) {
        // A visit of a level lasts through its restarts (a death loads it again).
        if (name != scene_) {
            visitFrame_ = 0;
            switchAskedAt_ = -1;
        }
        scene_ = name;
        sceneFrame_ = 0;
        paused_ = false;
        releaseAll();
        const auto& levels = rig_.levels();
        auto it = std::find(levels.begin(), levels.end(), name);
        if (it == levels.end()) {
            ++counts.otherScenes;
            return;
        }
        ++counts.levelStarts;
        const int index = int(it - levels.begin());
        // A round ends when the game comes back to the first level from another scene (a
        // restart after a death is the same visit).
        if (index == 0 && started_ && lastLevel_ != name) ++round_;
        started_ = true;
        lastLevel_ = name;
        sampleDue_ = true;
    }

    void beforeFrame(long frame) {
        ++sceneFrame_;
        ++visitFrame_;
        if (sampleDue_ && sceneFrame_ == 3) takeSample(frame);
        const auto& levels = rig_.levels();
        const bool inLevel = std::find(levels.begin(), levels.end(), scene_) != levels.end();
        const long stay = inLevel ? visitFrames_ : 300;
        if (visitFrame_ > stay && (switchAskedAt_ < 0 || frame - switchAskedAt_ > 600)) {
            switchAskedAt_ = frame;
            releaseAll();
            if (paused_) unpause();
            ++counts.switches;
            LevelManager::Instance().SwitchScene(nextLevel());
            return;
        }
        if (switchAskedAt_ >= 0 || sceneFrame_ < 30) return;  // the wipe plays first
        if (auto* player = rig_.runtime().findWithTag("Player")) play(*player);
    }

    long visitFrames() const { return visitFrames_; }
    /// Lets go of every key and stops playing.
    void stop() {
        releaseAll();
        if (paused_) unpause();
    }
    int rounds() const { return round_ + 1; }
    Counts counts;
    std::map<std::string, std::vector<Sample>> samples;
    std::string firstLevel, lastLevel;
    Sample firstSample, lastSample;

  private:
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }

    std::string nextLevel() {
        const auto& levels = rig_.levels();
        auto it = std::find(levels.begin(), levels.end(), scene_);
        if (it == levels.end() || ++it == levels.end()) return levels.front();
        return *it;
    }

    void takeSample(long frame) {
        sampleDue_ = false;
        auto& rt = rig_.runtime();
        Sample s;
        s.round = round_;
        s.objects = rt.objectCount();
        s.tasks = rt.tasks().count() - rt.tasks().countFor(nullptr);
        s.assets = rt.assets().size();
        s.frame = frame;
        memory(s.rss, s.peak);
        const struct mallinfo2 heap = mallinfo2();
        s.heap = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
        rt.visitObjects(
            [&](engine::GameObject& o) {
                ++s.names[o.name];
                // A world sound's own object goes by itself after its clip (a jump pressed
                // as the level appears plays one): not part of what the level starts with.
                if (o.name == kSceneSound) --s.objects;
                for (auto& c : o.components())
                    if (const int n = rt.tasks().countFor(c.get()))
                        s.owners[o.name + ": " + (c->type() ? c->type()->name : "?")] += n;
                return true;
            },
            true);

        // What grew is told by name only where something grew: the other samples keep their
        // figures alone, so the soak's own bookkeeping does not swell the heap it measures.
        std::vector<Sample>& list = samples[scene_];
        if (!list.empty() && s.objects <= list.front().objects && s.tasks <= list.front().tasks) {
            s.names.clear();
            s.owners.clear();
        }
        list.push_back(std::move(s));
        if (firstLevel.empty()) {
            firstLevel = scene_;
            firstSample = list.back();
        }
        lastLevel = scene_;
        lastSample = list.back();
    }

    void press(const char* key, bool down) {
        rig_.input().injectKey(key, down);
        if (down)
            held_.insert(key);
        else
            held_.erase(key);
    }

    void releaseAll() {
        for (const std::string& k : std::vector<std::string>(held_.begin(), held_.end()))
            rig_.input().injectKey(k, false);
        held_.clear();
        moveLeft_ = jumpLeft_ = 0;
    }

    void unpause() {
        paused_ = false;
        if (GameController* gc = GameController::Instance()) gc->SetPause(false);
    }

    // One frame of a player: runs, jumps, changes the ratio, pauses, and sometimes dies.
    void play(engine::GameObject& playerObject) {
        if (paused_) {
            if (--pauseLeft_ <= 0) unpause();
            return;
        }
        if (moveLeft_-- <= 0) {
            press("Left", false);
            press("Right", false);
            const int way = uniform(0, 4);  // mostly onwards, sometimes back, sometimes still
            if (way <= 2) press("Right", true);
            if (way == 3) press("Left", true);
            moveLeft_ = uniform(20, 120);
        }
        if (jumpLeft_ > 0 && --jumpLeft_ == 0) press("Space", false);
        if (jumpLeft_ == 0 && uniform(0, 40) == 0) {
            press("Space", true);
            jumpLeft_ = uniform(4, 25);
        }
        // A ratio key is pressed for one frame, as a tap.
        if (pendingRelease_) {
            rig_.input().injectButton("ScaleUp", false);
            rig_.input().injectButton("ScaleDown", false);
            pendingRelease_ = false;
        } else if (uniform(0, 150) == 0) {
            rig_.input().injectButton(uniform(0, 1) ? "ScaleUp" : "ScaleDown", true);
            pendingRelease_ = true;
        }
        if (uniform(0, 900) == 0) {
            if (GameController* gc = GameController::Instance()) {
                gc->SetPause(true);
                paused_ = true;
                pauseLeft_ = uniform(20, 120);
                releaseAll();
                return;
            }
        }
        if (uniform(0, 1400) == 0) {
            auto* player = playerObject.getComponent<Player>();
            if (player && !player->IsHit()) {
                ++counts.forcedDeaths;
                player->OnHit();  // what a hazard does when touched
            }
        }
    }

    bench::GameRig& rig_;
    Options o_;
    std::mt19937_64 gen_;
    long visitFrames_ = 1000;
    std::string scene_, lastLevel_;
    long sceneFrame_ = 0, visitFrame_ = 0, switchAskedAt_ = -1;
    int round_ = 0;
    bool started_ = false, sampleDue_ = false, paused_ = false, pendingRelease_ = false;
    int moveLeft_ = 0, jumpLeft_ = 0, pauseLeft_ = 0;
    std::set<std::string> held_;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--frames" && value)
            o.frames = std::atol(argv[++i]);
        else if (a == "--seed" && value)
            o.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--width" && value)
            o.width = std::atoi(argv[++i]);
        else if (a == "--height" && value)
            o.height = std::atoi(argv[++i]);
        else if (a == "--growth-mb" && value)
            o.growthMb = std::atof(argv[++i]);
        else
            return false;
    }
    return o.frames > 0 && o.width > 0 && o.height > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: soak [--frames N] [--seed S] [--width W] [--height H] "
                     "[--growth-mb M]\n");
        return 2;
    }
    bench::RigOptions ro;
    ro.width = o.width;
    ro.height = o.height;
    ro.seed = o.seed;
    bench::GameRig rig(ro);
    if (!rig.ok()) {
        std::fprintf(stderr, "soak: %s\n", rig.error().c_str());
        return 2;
    }
    if (rig.levels().empty()) {
        std::fprintf(stderr, "soak: the build list names no level\n");
        return 2;
    }
    Bot bot(rig, o);
    std::map<std::string, int> errors;
    const int logSink = engine::log::addSink([&](engine::LogLevel level, std::string_view msg) {
        if (level == engine::LogLevel::Error) {
            ++bot.counts.errors;
            ++errors[std::string(msg)];
        } else if (level == engine::LogLevel::Warning) {
            ++bot.counts.warnings;
        }
    });
    engine::trace::setSink([&](std::string_view ev, std::span<const engine::trace::Field> fields) {
        if (ev == "hit") ++bot.counts.deaths;
        if (ev == "capture") ++bot.counts.captures;
        if (ev == "pause" && !fields.empty() && fields[0].value.b) ++bot.counts.pauses;
        if (ev == "ratio" && fields.size() >= 2 && fields[0].value.i != fields[1].value.i)
            ++bot.counts.ratioChanges;
    });
    rig.runtime().scenes().onSceneActivated = [&](engine::Scene& s) { bot.onScene(s.name()); };
    const std::string first = rig.runtime().scenes().buildList().front();
    if (!rig.load(first)) {
        std::fprintf(stderr, "soak: %s\n", rig.error().c_str());
        return 2;
    }
    if (auto* s = rig.runtime().scenes().activeScene();
        s && bot.counts.levelStarts == 0 && bot.counts.otherScenes == 0)
        bot.onScene(s->name());  // loaded before a frame ran: tell the bot where it is

    const double start = bench::now();
    for (long f = 0; f < o.frames; ++f) {
        bot.beforeFrame(f);
        rig.frame();
    }
    // Hands off for five seconds: every switch in flight ends and its routine with it.
    bot.stop();
    for (int f = 0; f < 300; ++f) rig.frame();
    const int ownerless = rig.runtime().tasks().countFor(nullptr);
    const double seconds = bench::now() - start;
    engine::trace::setSink(nullptr);
    engine::log::removeSink(logSink);

    // ---- the summary and the checks ----------------------------------------------------------
    std::vector<std::string> problems;
    std::printf("Soak: seed %llu, %ld frames drawn at %dx%d, %ld frames per level visit, %.0f s\n",
                static_cast<unsigned long long>(o.seed), o.frames, o.width, o.height,
                bot.visitFrames(), seconds);
    const Counts& c = bot.counts;
    std::printf("  frames           %ld\n", o.frames);
    std::printf("  levels           %ld level starts (%zu levels, %d rounds), %ld other scenes\n",
                c.levelStarts, bot.samples.size(), bot.rounds(), c.otherScenes);
    std::printf("  deaths           %ld (%ld on purpose, %ld found)\n", c.deaths, c.forcedDeaths,
                c.deaths - c.forcedDeaths);
    std::printf("  ratio changes    %ld\n", c.ratioChanges);
    std::printf("  pauses           %ld\n", c.pauses);
    std::printf("  scene switches   %ld asked by the bot, %ld screen captures\n", c.switches,
                c.captures);
    std::printf("  peak memory      %.1f MB at the first level (%s), %.1f MB at the last (%s)\n",
                bot.firstSample.peak, bot.firstLevel.c_str(), bot.lastSample.peak,
                bot.lastLevel.c_str());
    std::printf("  errors logged    %ld, warnings %ld\n", c.errors, c.warnings);
    for (const auto& [msg, n] : errors) std::printf("    %dx %s\n", n, msg.c_str());
    if (c.errors) problems.push_back("the game logged errors");

    // Heap: what the game holds from the allocator, the figure a leak moves. Resident memory
    // also counts what the allocator keeps for reuse after freeing (it creeps up slowly as the
    // heap fragments and comes back to the system late or never): shown, not judged.
    std::printf("\n  %-10s %7s %16s %14s %12s %18s %18s\n", "level", "starts", "objects 1st>last",
                "tasks 1st>last", "assets 2nd>last", "heap MB 2nd>last", "resident 2nd>last");
    for (const std::string& level : rig.levels()) {
        auto it = bot.samples.find(level);
        if (it == bot.samples.end()) {
            problems.push_back(level + " was never reached");
            std::printf("  %-10s never reached\n", level.c_str());
            continue;
        }
        const std::vector<Sample>& v = it->second;
        const Sample& a = v.front();
        const Sample& z = v.back();
        // From the second round on every level's assets are cached: the baseline for growth.
        const auto second =
            std::find_if(v.begin(), v.end(), [](const Sample& s) { return s.round >= 1; });
        const Sample& b = second == v.end() ? z : *second;
        std::printf("  %-10s %7zu %7d > %-6d %6d > %-5d %5d > %-5d %7.1f > %-7.1f %7.1f > %-7.1f\n",
                    level.c_str(), v.size(), a.objects, z.objects, a.tasks, z.tasks, b.assets,
                    z.assets, b.heap, z.heap, b.rss, z.rss);
        const Sample* most = &a;
        const Sample* busiest = &a;
        for (const Sample& s : v) {
            if (s.objects > most->objects) most = &s;
            if (s.tasks > busiest->tasks) busiest = &s;
        }
        if (most->objects > a.objects)
            problems.push_back(level + ": live objects grew from " + std::to_string(a.objects) +
                               " to " + std::to_string(most->objects) + " at its start (frame " +
                               std::to_string(most->frame) + ": " + grown(a.names, most->names) +
                               ")");
        if (busiest->tasks > a.tasks)
            problems.push_back(level + ": timed tasks grew from " + std::to_string(a.tasks) +
                               " to " + std::to_string(busiest->tasks) + " at its start (frame " +
                               std::to_string(busiest->frame) + ": " +
                               grown(a.owners, busiest->owners) + ")");
        if (second != v.end()) {
            if (z.assets > b.assets)
                problems.push_back(level + ": cached assets grew from " + std::to_string(b.assets) +
                                   " to " + std::to_string(z.assets) + " after the first round");
            if (z.heap - b.heap > o.growthMb)
                problems.push_back(level + ": the heap grew by " + std::to_string(z.heap - b.heap) +
                                   " MB after the first round");
        }
    }
    if (bot.rounds() < 3) problems.push_back("fewer than three rounds of the levels");
    if (ownerless)
        problems.push_back(std::to_string(ownerless) +
                           " timed tasks without an owner still run five quiet seconds after "
                           "the last input");
    std::printf("\n");
    for (const std::string& p : problems) std::printf("  PROBLEM: %s\n", p.c_str());
    std::printf("  RESULT: %s\n", problems.empty() ? "PASS" : "FAIL");
    return problems.empty() ? 0 : 1;
}
