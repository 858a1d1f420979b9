/*
 * Goes through the runtime's build list and examines a scene first as data, built from its file
 * with no object woken, and then, if nothing was reported, as a running scene for a few frames. A
 * scene that looks like a level passes through checkLevel, where the ratios accepted by
 * checkController are handed on to the map and selector checks. The checks write to one
 * SceneReport per scene, which prints a problem at once and counts it. That count decides whether
 * the scene is started and goes into the total that runLevelCheck returns.
 */
#include "app/level_check.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Exit.h"
#include "GameController.h"
#include "LevelExtent.h"
#include "RatioTable.h"
#include "UIDragClamp.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_loader.h"
#include "engine/physics/polygon_collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tilemap.h"
#include "engine/tiled/loader.h"
#include "engine/tiled/map.h"
#include "engine/ui/rect_transform.h"

namespace app {

namespace {
using engine::GameObject;
using engine::Json;

// Frames a scene runs after loading, so the errors of its first hooks show.
constexpr int kCheckFrames = 3;
// The step given to each runFrame, so the three check frames cover 3/60 = 0.05 seconds of game
// time.
constexpr double kFrame = 1.0 / 60.0;
// The child that checkElements asks of a component with a sprite table. It must carry a
// SpriteRenderer, so a bare child of this name is still reported.
constexpr const char* kGhost = "TransitionShower";
constexpr const char* kIndicator = "Indicator";
// A component whose looks come from a table of this kind is ratio-variant: it fades through
// its ghost.
constexpr const char* kSpriteTable = "ratio table of sprite";

// References an element cannot do without (the game has no fallback for them).
struct RequiredReference {
    // Compared with the component's reflected type name. When a component is renamed its rows must
    // follow, or they match nothing and the check goes quiet.
    const char* type;
    const char* field;
};
// One row per reference: SilverLock has two rows and BackGroundMove three, and each empty
// reference gets its own message.
constexpr RequiredReference kRequired[] = {
    {"Key", "lockedDoor"},
    {"SilverKey", "silverLock"},
    {"SilverLock", "mechanicalGate"},
    {"SilverLock", "circuit"},
    {"Circuit", "mechanicalGate"},
    {"WarpGate", "warpGateTarget"},
    {"BackGroundMove", "Player"},
    {"BackGroundMove", "UpRightTransform"},
    {"BackGroundMove", "DownLeftTransform"},
};
// Elements that show a hint child at 16x.
constexpr const char* kWithIndicator[] = {"Key", "SilverKey", "LevelCollection"};

// Searches the shared list of ratios, so a ratio added to ResolutionRatios::values is accepted
// here and demanded of the tables in checkElements with no change to this function.
bool isRatio(int r) {
    for (int k : ResolutionRatios::values)
        if (k == r) return true;
    return false;
}

// Accepts only a string that is a number from end to end: from_chars stops at the first foreign
// character, so "8x" leaves the end pointer short and yields nothing. Leading blanks and a plus
// sign are refused too, but "-1" parses, so the caller has to judge the value itself.
std::optional<int> parseInt(const std::string& s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// For ratio 8 this gives "Tilemaps_8x", the child that checkRatioMaps looks for under "SceneMaps".
std::string ratioMapName(int r) {
    return "Tilemaps_" + std::to_string(r) + "x";
}

// The problems of one scene, each with the file it comes from.
class SceneReport {
  public:
    // Holds the stream by reference, so the stream must outlive the report.
    SceneReport(std::ostream& out, std::string sceneFile)
        : out_(out), sceneFile_(std::move(sceneFile)) {}

    /// The map of the scene: its objects are reported with the map's file.
    void setMap(std::string file, std::set<std::string> rootNames) {
        // Until this is called mapFile_ is empty, and fileOf answers with the scene file for every
        // object.
        mapFile_ = std::move(file);
        mapRoots_ = std::move(rootNames);
    }
    /// A problem of the scene as a whole.
    void scene(const std::string& what) { line(sceneFile_ + ": " + what); }
    /// A problem of one object.
    void object(const GameObject& o, const std::string& what) {
        line(fileOf(o) + ": object \"" + o.path() + "\": " + what);
    }
    /// A message that already names its file (a load error).
    void raw(const std::string& what) { line(what); }
    // Zero is what lets runLevelCheck go on to start the scene.
    int count() const { return count_; }

  private:
    std::string fileOf(const GameObject& o) const {
        // Climbs to the topmost parent, because the map is known only by its layer names and those
        // stand at the top of the scene. The match is by the root's name alone, so an object at
        // any depth below such a root is put down to the map.
        const GameObject* root = &o;
        while (root->parent()) root = root->parent();
        return !mapFile_.empty() && mapRoots_.count(root->name) ? mapFile_ : sceneFile_;
    }
    // Every kind of problem ends here, which keeps the lines printed and the count in step. A
    // message with line breaks in it still counts as one problem.
    void line(const std::string& text) {
        out_ << text << "\n";
        ++count_;
    }
    std::ostream& out_;
    std::string sceneFile_, mapFile_;
    std::set<std::string> mapRoots_;
    int count_ = 0;
};

// Depth first, parent before children; inactive objects are visited too, as the active state is
// not looked at. The callback runs while lists of children are being iterated, so it must not add
// or remove objects.
void visit(GameObject& o, const std::function<void(GameObject&)>& fn) {
    fn(o);
    for (const auto& c : o.children()) visit(*c, fn);
}

// The result follows the order of the roots and then of visit, so callers can take element 0 as
// the one that counts and element 1 as the surplus to report. An object gives at most one pointer.
// The pointers belong to the scene and must not be used after it is gone.
template <class T>
std::vector<T*> componentsOf(engine::Scene& scene) {
    std::vector<T*> out;
    for (const auto& root : scene.roots())
        visit(*root, [&](GameObject& o) {
            if (auto* c = o.getComponent<T>()) out.push_back(c);
        });
    return out;
}

// The layer names at the top of the scene's Tiled map: the roots the map made.
void findMap(engine::Runtime& rt, const Json& doc, SceneReport& report) {
    // A scene without a map, or whose map cannot be resolved or loaded here, keeps the scene file
    // as the source of its objects. The error text is not passed on, since this lookup only serves
    // to name the right file.
    if (!doc.contains("map") || !doc["map"].is_string()) return;
    const std::string path = doc["map"].get<std::string>();
    std::filesystem::path file;
    std::string error;
    if (!rt.assets().resolve(path, file, error)) return;
    auto map = engine::tiled::loadMap(file.string(), error, rt.assets().root());
    if (!map) return;
    std::set<std::string> roots;
    for (const auto& layer : map->layers) roots.insert(layer.name);
    // Reports the path as the scene file writes it, not the resolved one.
    report.setMap(path, roots);
}

// One of the three marks is enough. A level that lacks its GameController is therefore still
// checked and told so, where asking for all three would let it pass as a plain scene.
bool isLevel(engine::Scene& scene) {
    return !componentsOf<GameController>(scene).empty() || !componentsOf<Exit>(scene).empty() ||
           scene.findRoot("SceneMaps");
}

void checkRatioMaps(engine::Scene& scene, const std::vector<int>& offered, SceneReport& report) {
    // Looks at the roots only, so a "SceneMaps" deeper in the tree counts as missing.
    std::vector<GameObject*> maps;
    for (const auto& root : scene.roots())
        if (root->name == "SceneMaps") maps.push_back(root.get());
    if (maps.empty()) {
        report.scene("the level has no object \"SceneMaps\" holding the ratio maps");
        return;
    }
    if (maps.size() > 1) report.object(*maps[1], "a second \"SceneMaps\"; a level has one");
    GameObject& sceneMaps = *maps[0];
    std::set<std::string> names;
    // The second value of insert tells whether the name was new: of three children with one name,
    // the second and the third are each reported.
    for (const auto& child : sceneMaps.children())
        if (!names.insert(child->name).second)
            report.object(*child, "a second ratio map of this name; the first one is used");
    // Only offered ratios need a map. With an empty list the loop does nothing, and
    // checkController has by then reported the cause.
    for (int r : offered) {
        GameObject* m = sceneMaps.findChild(ratioMapName(r));
        if (!m) {
            report.object(sceneMaps, "no ratio map \"" + ratioMapName(r) +
                                         "\" for the offered ratio " + std::to_string(r));
            continue;
        }
        if (!m->activeSelf()) {
            report.object(*m,
                          "the ratio map is hidden in the file, so its tilemaps are never "
                          "gathered (make the layer visible)");
            continue;
        }
        // Counts through the whole subtree, the map object included, so a tilemap may sit at any
        // depth; one is enough.
        int tilemaps = 0;
        visit(*m, [&](GameObject& o) {
            if (o.activeSelf() && o.getComponent<engine::Tilemap>()) ++tilemaps;
        });
        if (tilemaps == 0) report.object(*m, "the ratio map holds no tilemap");
    }
}

void checkSelector(engine::Scene& scene, const std::vector<int>& offered, SceneReport& report) {
    auto selectors = componentsOf<UIDragClamp>(scene);
    if (selectors.empty()) {
        report.scene(
            "the level has no ratio selector (an object \"ResolutionSlider\" with UIDragClamp)");
        return;
    }
    if (selectors.size() > 1)
        report.object(selectors[1]->gameObject(), "a second ratio selector; a level has one");
    UIDragClamp& s = *selectors[0];
    GameObject& handle = s.gameObject();
    // A wrong name does not end the check: the marks are still looked at below, so one run shows
    // more of what is wrong.
    if (handle.name != "ResolutionSlider")
        report.object(
            handle,
            "the ratio selector must be named \"ResolutionSlider\" (the input finds it by name)");
    // Returns here so that a list with fewer than two entries gives one message and not another
    // for each offered ratio.
    if (s.ScaleRectTransforms.size() < 2) {
        report.object(
            handle,
            "UIDragClamp.ScaleRectTransforms needs the marks \"16\", \"8\", \"4\", \"2\", \"1\"");
        return;
    }
    // The ratios that have a usable mark. Empty entries and bad names never get in, so a misnamed
    // mark for an offered ratio is reported at the mark and again, as missing, at the handle.
    std::set<int> marks;
    for (std::size_t i = 0; i < s.ScaleRectTransforms.size(); ++i) {
        engine::RectTransform* m = s.ScaleRectTransforms[i];
        if (!m) {
            report.object(handle,
                          "UIDragClamp.ScaleRectTransforms[" + std::to_string(i) + "] is empty");
            continue;
        }
        auto r = parseInt(m->gameObject().name);
        if (!r || !isRatio(*r)) {
            report.object(m->gameObject(),
                          "a mark of the ratio selector must be named after a ratio");
            continue;
        }
        if (!marks.insert(*r).second) report.object(m->gameObject(), "a second mark of this ratio");
        // Applies to index 0 only. An empty or misnamed first entry has already left through
        // continue and is not judged here.
        if (i == 0 && *r != 16)
            report.object(m->gameObject(),
                          "the selector's first mark must be \"16\" (the handle starts there)");
    }
    for (int r : offered)
        if (!marks.count(r))
            report.object(handle, "no mark \"" + std::to_string(r) + "\" for the offered ratio " +
                                      std::to_string(r));
}

// Tables, ghosts, indicators and references of every component, by reflection.
void checkElements(engine::Scene& scene, SceneReport& report) {
    for (const auto& root : scene.roots())
        visit(*root, [&](GameObject& o) {
            for (const auto& comp : o.components()) {
                const engine::TypeInfo* type = comp->type();
                // Without type information there are no fields to read, so such a component is
                // passed over.
                if (!type) continue;
                bool variant = false;
                for (const engine::FieldInfo& f : type->fields) {
                    // rfind from position 0 matches only at the start of the name, so this takes
                    // tables of any element kind. A field that cannot be written out cannot be
                    // read here either and is skipped.
                    if (f.typeName.rfind("ratio table of ", 0) != 0 || !f.write) continue;
                    // Stays true once a sprite table is seen, so a component with several of them
                    // gets the ghost check once, after its fields.
                    variant |= f.typeName == kSpriteTable;
                    // Going through JSON lets one loop check tables of different element types
                    // without knowing those types.
                    const Json table = f.write(*comp);
                    for (int r : ResolutionRatios::values) {
                        const std::string key = std::to_string(r);
                        // Asks for every ratio there is, not just those the level offers. contains
                        // comes first, so a missing key is never looked up.
                        if (!table.contains(key) || table[key].is_null())
                            report.object(o, type->name + "." + f.name + "[" + key + "] is empty");
                    }
                }
                if (variant) {
                    GameObject* ghost = o.findChild(kGhost);
                    if (!ghost || !ghost->getComponent<engine::SpriteRenderer>())
                        report.object(o,
                                      type->name + " needs the child \"" + std::string(kGhost) +
                                          "\" with a SpriteRenderer (the ghost of its cross-fade)");
                    if (!o.getComponent<engine::SpriteRenderer>())
                        report.object(o, type->name + " needs a SpriteRenderer on its own object");
                }
                for (const char* t : kWithIndicator)
                    if (type->name == t && !o.findChild(kIndicator))
                        report.object(
                            o, type->name + " needs the child \"" + std::string(kIndicator) + "\"");
                for (const RequiredReference& ref : kRequired) {
                    if (type->name != ref.type) continue;
                    // A field name the type does not have gives null here, and the row is passed
                    // over without a message.
                    const engine::FieldInfo* f = type->field(ref.field);
                    if (f && f->write && f->write(*comp).is_null())
                        report.object(o, type->name + "." + ref.field + " refers to nothing");
                }
                if (type->name == "ResolutionRatio") {
                    const engine::FieldInfo* f = type->field("resolutionRationumber");
                    // A missing or unwritable field becomes a null value, which fails the string
                    // test and is reported like a bad one. A bare number 8 is reported as well,
                    // while the string "8" passes.
                    const Json v = f && f->write ? f->write(*comp) : Json();
                    auto r = v.is_string() ? parseInt(v.get<std::string>()) : std::nullopt;
                    if (!r || *r == 16 || !isRatio(*r))
                        report.object(
                            o, "ResolutionRatio.resolutionRationumber " + v.dump() +
                                   " is not a ratio to unlock (\"8\", \"4\", \"2\" or \"1\")");
                }
            }
        });
}

// The one GameController and the ratios it offers (each once, in its order).
std::vector<int> checkController(engine::Scene& scene, SceneReport& report) {
    // A list of 16, 8, 8 and 5 gives 16 and 8: the 5 is reported and the second 8 dropped without
    // a message. The later checks thus name a missing map or mark once per ratio.
    std::vector<int> offered;
    auto controllers = componentsOf<GameController>(scene);
    if (controllers.empty()) {
        report.scene("the level has no GameController");
        return offered;
    }
    // However many controllers there are, only the second is named, and the checks go on with the
    // first.
    if (controllers.size() > 1)
        report.object(controllers[1]->gameObject(), "a second GameController; a level has one");
    GameController& c = *controllers[0];
    for (int r : c.avaliableResolutionRatios) {
        if (!isRatio(r))
            report.object(c.gameObject(), "GameController.avaliableResolutionRatios holds " +
                                              std::to_string(r) + ", which is not a ratio");
        else if (std::find(offered.begin(), offered.end(), r) == offered.end())
            offered.push_back(r);
    }
    // An empty list fails this test and the two after it, so it gives three messages.
    if (std::find(offered.begin(), offered.end(), c.startResolutionRatio) == offered.end())
        report.object(c.gameObject(), "GameController.startResolutionRatio " +
                                          std::to_string(c.startResolutionRatio) +
                                          " is not among the offered ratios");
    if (offered.empty())
        report.object(c.gameObject(),
                      "GameController.avaliableResolutionRatios offers no ratio (1, 2, 4, 8 or "
                      "16): the level can never be shown");
    if (std::find(offered.begin(), offered.end(), 16) == offered.end())
        report.object(c.gameObject(), "GameController.avaliableResolutionRatios must offer 16");
    return offered;
}

void checkExits(engine::Runtime& rt, engine::Scene& scene, SceneReport& report) {
    auto exits = componentsOf<Exit>(scene);
    if (exits.empty()) report.scene("the level has no Exit");
    for (Exit* e : exits) {
        // The number only tests the form; the scene name is built from the text itself. "4" looks
        // up "Level4", and "04" would look up "Level04". A negative build index means the scene is
        // not in the list.
        auto n = parseInt(e->sceneName);
        if (!n)
            report.object(e->gameObject(),
                          "Exit.sceneName \"" + e->sceneName + "\" is not a level number");
        else if (rt.scenes().buildIndexOf("Level" + e->sceneName) < 0)
            report.object(e->gameObject(), "Exit leads to \"Level" + e->sceneName +
                                               "\", which is not in the build list");
    }
}

void checkBounds(const std::vector<GameObject*>& bounds, SceneReport& report) {
    if (bounds.empty())
        report.scene("the level has no object tagged \"Bounds\" (the camera's boundary)");
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        if (i > 0) {
            report.object(*bounds[i],
                          "a second object tagged \"Bounds\"; the camera takes the first");
            continue;
        }
        auto* poly = bounds[i]->getComponent<engine::PolygonCollider2D>();
        // The order matters: path(0) is asked for only once there is a collider with at least one
        // path.
        if (!poly || poly->pathCount() == 0 || poly->path(0).size() < 3)
            report.object(*bounds[i],
                          "the camera's boundary needs a PolygonCollider2D of at least 3 points");
    }
}

// The camera's boundary, the objects far outside the level, the one player and the one
// collectible.
void checkExtentAndOnes(engine::Scene& scene, SceneReport& report) {
    // One walk fills all three lists, and an object may land in more than one of them.
    std::vector<GameObject*> bounds, players, collectibles;
    for (const auto& root : scene.roots())
        visit(*root, [&](GameObject& o) {
            if (o.tag == "Bounds") bounds.push_back(&o);
            if (o.tag == "Player") players.push_back(&o);
            // Adds the object once per matching component, so two LevelCollection components on
            // one object count as two collectibles.
            for (const auto& comp : o.components())
                if (comp->type() && comp->type()->name == "LevelCollection")
                    collectibles.push_back(&o);
        });
    checkBounds(bounds, report);
    const LevelExtent extent = LevelExtent::Of(scene);
    for (GameObject* far : extent.FarOutside(scene)) report.object(*far, extent.Explain(*far));
    if (players.size() != 1)
        report.scene("the level needs one object tagged \"Player\", found " +
                     std::to_string(players.size()));
    if (collectibles.size() != 1)
        report.scene("a level has one collectible (LevelCollection), found " +
                     std::to_string(collectibles.size()));
}

void checkLevel(engine::Runtime& rt, engine::Scene& scene, SceneReport& report) {
    // Has to run first, since the next two checks need the ratios it accepts. No check stops those
    // after it, so one run lists problems of several kinds.
    const std::vector<int> offered = checkController(scene, report);
    checkRatioMaps(scene, offered, report);
    checkSelector(scene, offered, report);
    checkElements(scene, report);
    checkExits(rt, scene, report);
    checkExtentAndOnes(scene, report);
}

// Builds a scene file as the loader does, without waking anything: the level as written.
std::unique_ptr<engine::Scene> buildUnwoken(engine::Runtime& rt, const std::string& name,
                                            const Json& doc, std::string& error) {
    // The context gets a bare pointer while the unique_ptr keeps ownership, so a half-built scene
    // is freed when loading fails.
    auto scene = std::make_unique<engine::Scene>(name, rt.scenes().buildIndexOf(name));
    engine::LoadContext ctx(rt, engine::SceneManager::scenePath(name));
    ctx.scene = scene.get();
    // References are resolved only after buildScene has succeeded, as the objects they name must
    // exist first.
    if (!engine::SceneLoader::buildScene(doc, ctx) ||
        !engine::SceneLoader::resolveReferences(ctx)) {
        error = ctx.error;
        return nullptr;
    }
    return scene;
}
}  // namespace

// The total takes in scenes that fail to load as well as those that break a rule; main turns it
// into the exit status.
int runLevelCheck(engine::Runtime& rt, std::ostream& out) {
    int problems = 0, levels = 0;
    const auto names = rt.scenes().buildList();
    for (const std::string& name : names) {
        const std::string file = engine::SceneManager::scenePath(name);
        SceneReport report(out, file);
        Json doc;
        std::string error;
        std::unique_ptr<engine::Scene> scene;
        {
            // The load's own messages come back in `error`, reported once, in the report.
            const bool printing = engine::log::stderrEnabled();
            // Both ways out of this block put the earlier setting back. A new early exit must do
            // the same, or the log stays off stderr for the scenes that follow.
            engine::log::setStderrEnabled(false);
            engine::LogCapture quiet;
            // The scene is built only from a file that could be read, and both steps leave their
            // message in the same string.
            if (!engine::SceneLoader::readJsonFile(rt, file, doc, error) ||
                !(scene = buildUnwoken(rt, name, doc, error))) {
                engine::log::setStderrEnabled(printing);
                report.raw(error);
                problems += report.count();
                continue;
            }
            engine::log::setStderrEnabled(printing);
        }
        // Must come before checkLevel, whose messages about objects ask the report which file to
        // name.
        findMap(rt, doc, report);
        const bool level = isLevel(*scene);
        if (level) {
            ++levels;
            checkLevel(rt, *scene, report);
        }
        // Frees the unwoken copy before loadNow loads the same scene into the runtime.
        scene.reset();
        // A scene that is sound as written must also start without an error.
        if (report.count() == 0) {
            const bool printing = engine::log::stderrEnabled();
            engine::log::setStderrEnabled(false);  // errors go to the report once
            engine::LogCapture log;
            // If the load fails no frame runs, but the errors it logged are still reported below.
            if (rt.scenes().loadNow(name))
                for (int i = 0; i < kCheckFrames; ++i) rt.runFrame(kFrame);
            engine::log::setStderrEnabled(printing);
            // Each error line becomes one problem; lines of other levels are left out.
            for (const auto& l : log.lines())
                if (l.level == engine::LogLevel::Error)
                    report.raw(file + ": while starting: " + l.text);
        }
        problems += report.count();
    }
    out << "checked " << names.size() << " scenes (" << levels << " levels): " << problems
        << (problems == 1 ? " problem" : " problems") << "\n";
    return problems;
}

}  // namespace app
