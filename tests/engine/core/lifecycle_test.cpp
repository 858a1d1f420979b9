// The life cycle of objects and components: hook order within and across frames, creation
// in file order, late creation of inactive objects, destruction timing, finding objects.
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/core/scene_loader.h"
#include "support/test_runtime.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestRuntime;

namespace {
// Null whenever no Journal is alive, and hooks then record nothing. The tests declare their
// TestRuntime before their Journal, so the journal goes first and hooks run during the runtime's
// own teardown find null instead of a dead vector.
std::vector<std::string>* g_journal = nullptr;  // the test's journal of hook calls

// Records each hook as "label.hook". The label is read when the hook runs, so a component renamed
// later keeps its old name in the lines already written.
struct Counter : Component {
    std::string label = "c";
    int value = 0;
    void note(const char* hook) {
        if (g_journal) g_journal->push_back(label + "." + hook);
    }
    void onCreated() override { note("created"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onFirstFrame() override { note("first"); }
    void onFrame() override { note("frame"); }
    void onPhysicsStep() override { note("physics"); }
    void onDestroyed() override { note("destroyed"); }
    void Poke() { note("poke"); }
    void Add(int n) { value += n; }
};
// Built before main runs, so scene files can name "TestCounter" in any test here. The listed
// fields are what JSON may set, and the listed operations are what can be called by name; a JSON
// key outside the fields is a load error.
Registration<Counter> counterReg("TestCounter", "records its hooks", [](auto& t) {
    t.field("label", &Counter::label, "name in the journal");
    t.field("value", &Counter::value, "a number");
    t.op("Poke", &Counter::Poke);
    t.op("Add", &Counter::Add);
});

// Points g_journal at its own lines for as long as it lives. Only one may exist at a time, since a
// second would take over the pointer and clear it on its way out.
struct Journal {
    std::vector<std::string> lines;
    Journal() { g_journal = &lines; }
    ~Journal() { g_journal = nullptr; }
    // Hands out the lines and leaves the list empty, so each expectation sees only the hooks run
    // since the previous take.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// The label is set after addComponent returns. On an active object the created and enable hooks
// have already run by then and are recorded as "c.created" and "c.enable"; under an inactive
// parent they run later and carry the given name.
Counter* addCounter(Runtime& rt, const std::string& name, GameObject* parent = nullptr) {
    GameObject* o = rt.createObject(name, parent);
    auto* c = o->addComponent<Counter>();
    c->label = name;
    return c;
}
}  // namespace

TEST(Lifecycle, HooksRunInFrameOrderWithinAndAcrossFrames) {
    TestRuntime t;
    Journal j;
    GameObject* o = t.rt.createObject("a");
    // Added to a live object: created and enabled at once; the rest waits for the frame.
    o->addComponent<Counter>()->label = "a";
    auto* c = o->getComponent<Counter>();
    c->label = "a";
    EXPECT_EQ(j.take(), (std::vector<std::string>{"c.created", "c.enable"}));
    t.frames(1);  // 1/60 s: no physics step yet
    EXPECT_EQ(j.take(), (std::vector<std::string>{"a.first", "a.frame"}));
    t.frames(1);  // accumulator reaches 0.0333: one step, then the frame
    EXPECT_EQ(j.take(), (std::vector<std::string>{"a.physics", "a.frame"}));
    t.frames(58);  // one second in all: 50 physics steps
    EXPECT_EQ(t.rt.physicsStepCount(), 50);
    // Drops the lines of the 58 frames so that the next take starts at the destruction.
    j.take();
    t.rt.destroy(o);
    t.frames(1);  // deferred to the end of the frame: this frame still runs its hooks
    auto lines = j.take();
    // Guards the index below, which counts from the end. Whether this frame also holds a physics
    // step does not matter: at the least there is a frame line, then the two teardown lines.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "a.disable");
    EXPECT_EQ(lines.back(), "a.destroyed");
    // One more frame shows that a destroyed object runs no further hooks and is not torn down
    // twice.
    t.frames(1);
    EXPECT_TRUE(j.take().empty());
}

TEST(Lifecycle, InactiveObjectIsCreatedOnFirstActivation) {
    TestRuntime t;
    Journal j;
    GameObject* parent = t.rt.createObject("parent");
    // Switched off before the child is added, so the child never has an active moment in which it
    // would be created.
    parent->setActive(false);
    auto* c = addCounter(t.rt, "child", parent);
    EXPECT_FALSE(c->created());
    EXPECT_TRUE(j.take().empty());
    t.frames(2);
    EXPECT_TRUE(j.take().empty());  // nothing runs under an inactive parent
    // The child's own flag was never touched: its parent's activation alone wakes it.
    parent->setActive(true);
    EXPECT_EQ(j.take(), (std::vector<std::string>{"child.created", "child.enable"}));
    // Creation happens once in a lifetime. Going off and on again gives only disable and enable,
    // with no second "child.created".
    parent->setActive(false);
    parent->setActive(true);
    EXPECT_EQ(j.take(), (std::vector<std::string>{"child.disable", "child.enable"}));
}

TEST(Lifecycle, SceneFileCreatesInFileOrderAndResolvesReferences) {
    TempDir content;
    content.write("build.json", R"({"format":1,"scenes":["Main"]})");
    // The prefab brings a label and a value of 1 on its root, and one child, "Inner". The scene
    // below places it as "Copy" and overrides parts of both.
    content.write("prefabs/thing.json", R"({"format":1,"object":{"name":"Thing","components":[
        {"type":"TestCounter","label":"prefab","value":1}],
        "children":[{"name":"Inner","components":[{"type":"TestCounter","label":"inner"}]}]}})");
    // Overrides merge into the prefab: the component is matched by type, so value becomes 7 while
    // the label stays "prefab", and the child is matched by name, so "Inner" is relabelled
    // "inner2" and not added a second time.
    content.write("scenes/Main.json", R"({"format":1,"name":"Main","objects":[
        {"name":"First","components":[{"type":"TestCounter","label":"first"}],
         "children":[{"name":"Kid","components":[{"type":"TestCounter","label":"kid"}]}]},
        {"prefab":"prefabs/thing.json","name":"Copy","components":[{"type":"TestCounter","value":7}],
         "children":[{"name":"Inner","components":[{"type":"TestCounter","label":"inner2"}]}]},
        {"name":"Sleeper","active":false,"components":[{"type":"TestCounter","label":"sleeper"}]}
    ]})");
    TestRuntime t(content.path());
    std::string error;
    ASSERT_TRUE(t.rt.scenes().loadBuildList("build.json", error)) << error;
    Journal j;
    ASSERT_NE(t.rt.scenes().loadNow("Main"), nullptr);
    // Parents come before their children and each object is both created and enabled before the
    // next one starts. The labels are already the ones from the file, so fields are filled before
    // the hooks run. "sleeper" is absent because its object is inactive.
    EXPECT_EQ(j.take(), (std::vector<std::string>{"first.created", "first.enable", "kid.created",
                                                  "kid.enable", "prefab.created", "prefab.enable",
                                                  "inner2.created", "inner2.enable"}));
    GameObject* copy = t.rt.find("Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getComponent<Counter>()->value, 7);  // override kept the prefab's label
    EXPECT_EQ(copy->getComponent<Counter>()->label, "prefab");
    EXPECT_EQ(t.rt.find("Copy/Inner"), copy->child(0));
    EXPECT_EQ(t.rt.find("Sleeper"), nullptr);  // finds skip inactive objects
    EXPECT_EQ(t.rt.findObjectOfType<Counter>()->label, "first");
}

TEST(Lifecycle, DestroyNowLeavesTheGraphAtOnceAndDelayedDestroyWaits) {
    TestRuntime t;
    Journal j;
    auto* a = addCounter(t.rt, "a");
    auto* b = addCounter(t.rt, "b");
    t.frames(1);
    // No frame runs between this call and the find below, so the object has to be out of reach as
    // soon as the call returns.
    t.rt.destroyNow(&a->gameObject());
    EXPECT_EQ(t.rt.find("a"), nullptr);
    // Half a second is 30 frames of 1/60 s. After 29 frames (0.483 s) the object must still be
    // there, and after 31 (0.517 s) it must be gone; frame 30 itself is not checked, as rounding
    // could tip it either way.
    t.rt.destroy(&b->gameObject(), 0.5f);
    t.frames(29);
    EXPECT_NE(t.rt.find("b"), nullptr);
    t.frames(2);
    EXPECT_EQ(t.rt.find("b"), nullptr);
}

TEST(Lifecycle, DelayedCallsRunByNameAfterTheirDelay) {
    TestRuntime t;
    Journal j;
    auto* a = addCounter(t.rt, "a");
    // The component was added by its C++ type, not by its registered name, so it is tied to its
    // registry entry here before its operations are called by name.
    Registry::stamp(*a, Registry::instance().find("TestCounter"));
    t.frames(1);
    j.take();
    // A delay of 0.1 s is 6 frames. Five frames (0.083 s) must not run the call, and seven (0.117
    // s) must have run it exactly once, which also shows that it does not repeat.
    a->invoke("Poke", 0.1f);
    t.frames(5);
    for (auto& l : j.take()) EXPECT_NE(l, "a.poke");
    t.frames(2);
    auto lines = j.take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "a.poke"), 1);
    // A direct call takes effect at once, with no frame in between: value goes from 0 to 3.
    EXPECT_TRUE(Registry::call(*a, "Add", OpArg::ofInt(3)));
    EXPECT_EQ(a->value, 3);
    LogCapture log;
    // An unknown name is reported by a false result and an error in the log, not by an exception.
    EXPECT_FALSE(Registry::call(*a, "Missing", {}));
    EXPECT_TRUE(log.contains("has no operation \"Missing\"", LogLevel::Error));
}

TEST(Lifecycle, SurvivorsOutliveSingleLoadsAndOldObjectsGo) {
    TempDir content;
    content.write("build.json", R"({"format":1,"scenes":["One","Two"]})");
    content.write("scenes/One.json", R"({"format":1,"objects":[
        {"name":"Keeper","components":[{"type":"TestCounter","label":"keeper"}]},
        {"name":"Old","components":[{"type":"TestCounter","label":"old"}]}]})");
    content.write("scenes/Two.json", R"({"format":1,"objects":[
        {"name":"New","components":[{"type":"TestCounter","label":"new"}]}]})");
    TestRuntime t(content.path());
    std::string error;
    ASSERT_TRUE(t.rt.scenes().loadBuildList("build.json", error));
    ASSERT_TRUE(t.rt.scenes().loadNow("One"));
    // Marked while scene "One" is active, before the next load is asked for; "Old" gets no such
    // mark and serves as the contrast.
    t.rt.dontDestroyOnLoad(t.rt.find("Keeper"));
    t.frames(1);
    // Opened after the first scene is up, so its created and enable lines are not in the way.
    Journal j;
    // Unlike loadNow, this only queues the change. The returned operation reports done once the
    // next frame has carried it out.
    auto op = t.rt.scenes().load("Two");
    EXPECT_FALSE(*op->done);
    EXPECT_NE(t.rt.find("Old"), nullptr);  // the asking frame stays in the old scene
    t.frames(1);
    EXPECT_TRUE(*op->done);
    EXPECT_EQ(t.rt.find("Old"), nullptr);
    EXPECT_NE(t.rt.find("New"), nullptr);
    EXPECT_NE(t.rt.find("Keeper"), nullptr);
    EXPECT_EQ(t.rt.scenes().activeScene()->name(), "Two");
    // The index counts from 0 in the build list, so "Two" is 1.
    EXPECT_EQ(t.rt.scenes().activeScene()->buildIndex(), 1);
    auto lines = j.take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "old.destroyed"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "keeper.destroyed"), lines.end());

    LogCapture log;
    // A scene outside the build list fails during the call itself, and the frame after it must
    // leave the active scene alone.
    auto bad = t.rt.scenes().load("Nowhere");
    EXPECT_TRUE(bad->failed);
    EXPECT_TRUE(log.contains("\"Nowhere\": it is not in the build list", LogLevel::Error));
    t.frames(1);
    EXPECT_EQ(t.rt.scenes().activeScene()->name(), "Two");
}

TEST(Lifecycle, SceneErrorsNameFileObjectComponentAndField) {
    // expected is a fragment to be found inside the message, not the whole of it. In the broken
    // JSON case "2:10" counts lines and columns from 1: the second line begins {"name": } and its
    // tenth character is the closing brace.
    struct Case {
        const char* scene;
        const char* expected;
    } cases[] = {
        {R"({"objects":[{"name":"P","children":[{"name":"Q","components":[{"type":"TestCounter","value":"x"}]}]}]})",
         "scenes/Bad.json: object \"P/Q\": component \"TestCounter\": field \"value\": expected an "
         "integer, got \"x\""},
        {R"({"objects":[{"name":"P","components":[{"type":"TestCounter","colour":1}]}]})",
         "scenes/Bad.json: object \"P\": component \"TestCounter\": unknown field \"colour\""},
        {R"({"objects":[{"name":"P","components":[{"type":"Nope"}]}]})",
         "object \"P\": unknown component type \"Nope\""},
        {R"({"objects":[{"name":"P","layer":40}]})", "\"layer\" must be an integer from 0 to 31"},
        {R"({"objects":[{"name":"P","prefab":"prefabs/none.json"}]})",
         "prefabs/none.json: cannot read the file"},
        {"{\"objects\":[\n{\"name\": }]}", "scenes/Bad.json:2:10: not valid JSON"},
        {R"({"format":2})", "format 2 is not supported"},
        {R"({"objets":[]})", "unknown key \"objets\""},
    };
    for (const auto& c : cases) {
        // Every case gets its own folder and runtime, so no object or log line from one bad scene
        // can reach the next.
        TempDir content;
        content.write("scenes/Bad.json", c.scene);
        TestRuntime t(content.path());
        t.rt.scenes().setBuildList({"Bad"});
        LogCapture log;
        EXPECT_EQ(t.rt.scenes().loadNow("Bad"), nullptr) << c.scene;
        // One mistake gives exactly one error. The assertion also guards the access to the first
        // log line below.
        ASSERT_EQ(log.count(LogLevel::Error), 1) << c.scene;
        EXPECT_NE(log.lines()[0].text.find(c.expected), std::string::npos)
            << log.lines()[0].text << "\nexpected: " << c.expected;
        // A failed load leaves nothing behind, even when the mistake sits in a child whose parent
        // was read first.
        EXPECT_EQ(t.rt.objectCount(), 0);
    }
}

namespace {
// The keys of a table are the game's to choose; the engine knows no list of its own.
struct Lanes {
    // Lists every legal key. The word in what ends up in the error for a key outside this list, as
    // in "is not a lane".
    static constexpr int values[] = {3, 1, 2};
    static constexpr const char* what = "lane";
};
// Holds plain pointers that the scene loader fills in from reference strings; it owns none of the
// objects.
struct RefHolder : Component {
    GameObject* target = nullptr;
    Counter* counter = nullptr;
    std::vector<GameObject*> many;
    KeyedTable<int, Lanes> table;
};
Registration<RefHolder> refReg("TestRefHolder", "holds references", [](auto& t) {
    t.field("target", &RefHolder::target, "an object");
    // The field's type narrows the reference: the text names an object, and the loader then takes
    // the Counter on it, failing if there is none.
    t.field("counter", &RefHolder::counter, "a counter");
    t.field("many", &RefHolder::many, "objects");
    t.field("table", &RefHolder::table, "per lane");
});
}  // namespace

TEST(Lifecycle, ReferencesResolveByPathRelativePathAndId) {
    TempDir content;
    // "/A/B" starts at the scene's roots, "@bee" goes by id, "./Kid" starts at the holder itself
    // and "../A" at its parent level, which for a root object means the other roots. "Kid" is
    // written after the component that refers to it, so references cannot be resolved while
    // reading in file order; they wait until the objects exist.
    content.write("scenes/Refs.json", R"({"objects":[
        {"name":"A","children":[{"name":"B","id":"bee","components":[{"type":"TestCounter","label":"b"}]}]},
        {"name":"Holder","components":[{"type":"TestRefHolder","target":"/A/B","counter":"@bee",
           "many":["./Kid","../A",null],"table":{"1":3}}],
         "children":[{"name":"Kid"}]}]})");
    content.write("scenes/Broken.json", R"({"objects":[
        {"name":"Holder","components":[{"type":"TestRefHolder","target":"/A/Missing"}]},
        {"name":"A"}]})");
    // Here "/A" does exist but carries no Counter, which is a different error from a path that
    // matches nothing.
    content.write("scenes/Wrong.json", R"({"objects":[
        {"name":"Holder","components":[{"type":"TestRefHolder","counter":"/A"}]},{"name":"A"}]})");
    content.write("scenes/BadKey.json", R"({"objects":[
        {"name":"Holder","components":[{"type":"TestRefHolder","table":{"one":3}}]}]})");
    TestRuntime t(content.path());
    t.rt.scenes().setBuildList({"Refs", "Broken", "Wrong", "BadKey"});
    ASSERT_NE(t.rt.scenes().loadNow("Refs"), nullptr);
    auto* h = t.rt.find("Holder")->getComponent<RefHolder>();
    EXPECT_EQ(h->target, t.rt.find("A/B"));
    EXPECT_EQ(h->counter, t.rt.find("A/B")->getComponent<Counter>());
    ASSERT_EQ(h->many.size(), 3u);
    EXPECT_EQ(h->many[0], t.rt.find("Holder/Kid"));
    EXPECT_EQ(h->many[1], t.rt.find("A"));
    EXPECT_EQ(h->many[2], nullptr);
    EXPECT_EQ(h->table.size(), 3u);  // every key the game lists is always there
    EXPECT_EQ(h->table[1], 3);
    // The file sets only key 1, so the entry for key 3 is there with the value 0.
    EXPECT_EQ(h->table[3], 0);

    // Stays open over the three failing loads below, so each check searches the messages gathered
    // so far.
    LogCapture log;
    EXPECT_EQ(t.rt.scenes().loadNow("Broken"), nullptr);
    EXPECT_TRUE(
        log.contains("scenes/Broken.json: object \"Holder\": component \"TestRefHolder\": "
                     "field \"target\": reference \"/A/Missing\" does not match any object"));
    EXPECT_EQ(t.rt.scenes().loadNow("Wrong"), nullptr);
    EXPECT_TRUE(log.contains("has no component of the expected kind"));
    EXPECT_EQ(t.rt.scenes().loadNow("BadKey"), nullptr);
    EXPECT_TRUE(log.contains("field \"table\": key \"one\" is not a lane"));
    EXPECT_EQ(t.rt.scenes().activeScene()->name(), "Refs");  // failed loads keep the scene
}

TEST(Lifecycle, TemplatesAreCopiedWithTheirFields) {
    TestRuntime t;
    Prefab p{std::make_shared<Json>(Json::parse(
                 R"({"name":"Spark","tag":"Fx","components":[{"type":"TestCounter","value":4}]})")),
             "inline"};
    GameObject* a = t.rt.instantiate(p);
    // Copies the live object, not the prefab, so the value 4 and the tag have to travel from the
    // JSON to the first object and from there to the second.
    GameObject* b = t.rt.instantiate(*a);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->tag, "Fx");
    EXPECT_EQ(b->getComponent<Counter>()->value, 4);
    EXPECT_TRUE(b->getComponent<Counter>()->created());
    // Both count: the object that served as a template is an ordinary live object too.
    EXPECT_EQ(t.rt.findAllWithTag("Fx").size(), 2u);
}

TEST(Lifecycle, PhysicsKeepsItsFixedStepWhateverTheDisplaysRefreshRate) {
    // One second of frames at each rate is 50 steps of 0.02 s: the game runs at one speed.
    for (int hz : {30, 60, 75, 144, 240}) {
        TestRuntime t;
        for (int i = 0; i < hz; ++i) t.rt.runFrame(1.0 / hz);
        // The tolerance of one step covers rounding: sums of 1/hz can end just short of the last
        // multiple of 0.02.
        EXPECT_NEAR(static_cast<double>(t.rt.physicsStepCount()), 50.0, 1.0) << hz << " Hz";
    }
    // A long stall catches up a few steps, not the whole second, and the game goes on at speed.
    TestRuntime t;
    t.rt.runFrame(1.0);
    EXPECT_EQ(t.rt.physicsStepCount(), Runtime::kMaxPhysicsSteps);
    for (int i = 0; i < 60; ++i) t.rt.runFrame(1.0 / 60);
    // Sixty normal frames add the usual 50 steps. If the time left over from the stall were kept,
    // the capped steps would go on here and the count would run past this.
    EXPECT_NEAR(static_cast<double>(t.rt.physicsStepCount()), Runtime::kMaxPhysicsSteps + 50.0,
                1.0);
}

// The frame's hook list is kept between frames and gathered again only when the graph changes:
// every kind of change must reach the very next frame.
TEST(Lifecycle, EveryChangeOfTheGraphReachesTheNextFrame) {
    TestRuntime t;
    Journal j;
    Counter* a = addCounter(t.rt, "a");
    Counter* b = addCounter(t.rt, "b");
    GameObject* shelf = t.rt.createObject("shelf");
    // Gets the creation and first-frame lines out of the way before the comparisons start.
    t.frames(1);
    j.take();
    // Runs one frame and returns the labels of the components whose onFrame ran, in order. The
    // suffix ".frame" has 6 characters, so "b2.frame" becomes "b2"; physics and enable lines are
    // dropped.
    auto framed = [&] {
        t.frames(1);
        std::vector<std::string> out;
        for (const std::string& l : j.take())
            if (l.ends_with(".frame")) out.push_back(l.substr(0, l.size() - 6));
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(framed(), (V{"a", "b"}));  // unchanged graph: the same list
    // Switches off the component alone, while the cases below switch off its whole object; both
    // must take it out of the list.
    b->setEnabled(false);
    EXPECT_EQ(framed(), (V{"a"}));
    b->setEnabled(true);
    EXPECT_EQ(framed(), (V{"a", "b"}));
    a->gameObject().setActive(false);
    EXPECT_EQ(framed(), (V{"b"}));
    a->gameObject().setActive(true);
    shelf->setActive(false);
    b->gameObject().setParent(shelf);  // under an inactive parent: out of the walk
    EXPECT_EQ(framed(), (V{"a"}));
    b->gameObject().setParent(nullptr);
    EXPECT_EQ(framed(), (V{"a", "b"}));
    addCounter(t.rt, "c");
    EXPECT_EQ(framed(), (V{"a", "b", "c"}));
    t.rt.destroyNow(&a->gameObject());
    EXPECT_EQ(framed(), (V{"b", "c"}));
    b->gameObject().addComponent<Counter>()->label = "b2";
    // The order goes by object and then by component: the second counter on b runs right after the
    // first and before c, although it was added last.
    EXPECT_EQ(framed(), (V{"b", "b2", "c"}));
}

// The graph's bookkeeping is the engine's own: code outside it (the game's components) cannot
// wake, tear down, register or bury objects behind the runtime's back. The same kind of test
// passes for the public calls, so it is the access that fails, not the expression.
template <class R>
concept Wakes = requires(R& r, GameObject& o) {
    r.awaken(o);
};
template <class R>
concept TearsDown = requires(R& r, GameObject& o) {
    r.teardown(o);
};
template <class R>
concept Registers = requires(R& r, GameObject* o) {
    r.registerObject(o);
};
template <class R>
concept Unregisters = requires(R& r) {
    r.unregisterObject(1u);
};
template <class R>
concept MarksTheGraph = requires(R& r) {
    r.noteGraphChanged();
};
template <class R>
concept Buries = requires(R& r, std::unique_ptr<GameObject> o) {
    r.bury(std::move(o));
};
template <class R>
concept Destroys = requires(R& r, GameObject* o) {
    r.destroy(o);
};
// Checked while compiling. Inside a template's requires expression a private member makes the
// concept false, whereas the same call written outside a template would be a plain compile error.
static_assert(!Wakes<Runtime> && !TearsDown<Runtime> && !Registers<Runtime> &&
              !Unregisters<Runtime> && !MarksTheGraph<Runtime> && !Buries<Runtime>);
static_assert(Destroys<Runtime>);
