// Move logs: each consumer's list of objects whose world placement may have changed. A write
// with a new value lists the object and its subtree once per log, a rewrite of the same value
// lists nothing, a move under another parent lists the subtree, and a destroyed object leaves
// every log at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/test_runtime.h"

using namespace engine;
using testing_support::TestRuntime;

namespace {
// Root "A" with child "B" and grandchild "C"; a second root "D".
struct Tree {
    TestRuntime t;
    MoveLog& log = t.rt.openMoveLog();
    GameObject* a = t.rt.createObject("A");
    GameObject* b = t.rt.createObject("B", a);
    GameObject* c = t.rt.createObject("C", b);
    GameObject* d = t.rt.createObject("D");
    Tree() {
        a->transform.setLocalPosition({1, 2, 0});
        b->transform.setLocalScale({2, 2, 1});
        log.clear();
    }
};

std::vector<std::string> namesIn(const MoveLog& log) {
    std::vector<std::string> names;
    for (GameObject* o : log.moved()) names.push_back(o->name);
    std::sort(names.begin(), names.end());
    return names;
}
using Names = std::vector<std::string>;
}  // namespace

TEST(MoveLog, WritesListTheObjectAndItsSubtreeOnce) {
    struct Case {
        const char* what;
        std::function<void(Tree&)> act;
        Names listed;
    } cases[] = {
        {"nothing written", [](Tree&) {}, {}},
        {"a leaf's position",
         [](Tree& w) {
             w.c->transform.setLocalPosition({0, 1, 0});
         },
         {"C"}},
        {"a middle object's turn lists its subtree, not its parent",
         [](Tree& w) {
             w.b->transform.setLocalEulerAngles({0, 180, 0});
         },
         {"B", "C"}},
        {"a root's scale",
         [](Tree& w) {
             w.a->transform.setLocalScale({3, 3, 1});
         },
         {"A", "B", "C"}},
        {"several writes, each object once",
         [](Tree& w) {
             w.c->transform.setLocalPosition({0, 1, 0});
             w.a->transform.setLocalPosition({5, 5, 0});
             w.b->transform.setLocalPosition({1, 0, 0});
             w.a->transform.setLocalPosition({6, 5, 0});
         },
         {"A", "B", "C"}},
        {"the same values again",
         [](Tree& w) {
             w.a->transform.setLocalPosition({1, 2, 0});
             w.b->transform.setLocalScale({2, 2, 1});
             w.d->transform.setLocalEulerAngles({0, 0, 0});
         },
         {}},
        {"a world position it already has",
         [](Tree& w) { w.c->transform.setPosition(w.c->transform.position()); },
         {}},
        {"a new world position",
         [](Tree& w) {
             w.c->transform.setPosition({-4, 0, 0});
         },
         {"C"}},
        {"minus zero over zero is a write: it is stored as written",
         [](Tree& w) {
             w.d->transform.setLocalPosition({-0.0f, 0, 0});
         },
         {"D"}},
        {"a move under another parent", [](Tree& w) { w.b->setParent(w.d); }, {"B", "C"}},
        {"a move to the root, keeping the local fields",
         [](Tree& w) { w.c->setParent(nullptr, false); },
         {"C"}},
        {"a move under the parent it has", [](Tree& w) { w.c->setParent(w.b); }, {}},
        {"a new layer lists the object alone", [](Tree& w) { w.b->setLayer(3); }, {"B"}},
        {"the layer it has", [](Tree& w) { w.b->setLayer(0); }, {}},
        {"a new object, even placed under a moving one",
         [](Tree& w) { w.t.rt.createObject("E", w.c); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree w;
        c.act(w);
        EXPECT_EQ(namesIn(w.log), c.listed);
    }
}

TEST(MoveLog, ClearingStartsOverAndEachLogKeepsItsOwnList) {
    Tree w;
    MoveLog& other = w.t.rt.openMoveLog();
    w.c->transform.setLocalPosition({0, 1, 0});
    EXPECT_EQ(namesIn(w.log), Names{"C"});
    EXPECT_EQ(namesIn(other), Names{"C"});
    w.log.clear();
    EXPECT_EQ(namesIn(w.log), Names{});
    EXPECT_EQ(namesIn(other), Names{"C"});
    // A cleared log lists the same object again on its next write; the other keeps it once.
    w.c->transform.setLocalPosition({0, 2, 0});
    w.d->transform.setLocalPosition({0, 2, 0});
    EXPECT_EQ(namesIn(w.log), (Names{"C", "D"}));
    EXPECT_EQ(namesIn(other), (Names{"C", "D"}));
    other.clear();
    w.a->transform.setLocalPosition({0, 0, 0});
    EXPECT_EQ(namesIn(w.log), (Names{"A", "B", "C", "D"}));
    EXPECT_EQ(namesIn(other), (Names{"A", "B", "C"}));
}

TEST(MoveLog, DestroyedObjectsLeaveEveryLogAtOnce) {
    Tree w;
    MoveLog& other = w.t.rt.openMoveLog();
    w.d->transform.setLocalPosition({0, 1, 0});
    w.a->transform.setLocalPosition({0, 1, 0});  // D, A, B, C: the middle leaves below
    w.t.rt.destroyNow(w.b);                      // B and C go while still in memory
    EXPECT_EQ(namesIn(w.log), (Names{"A", "D"}));
    EXPECT_EQ(namesIn(other), (Names{"A", "D"}));
    // The ones left keep working places in the list: a clear and new writes stay consistent.
    w.t.rt.destroy(w.d);
    w.t.frames(1);
    EXPECT_EQ(namesIn(w.log), Names{"A"});
    w.log.clear();
    w.a->transform.setLocalPosition({0, 2, 0});
    EXPECT_EQ(namesIn(w.log), Names{"A"});
    EXPECT_EQ(namesIn(other), Names{"A"});
    // Writes to an object already out of the graph list nothing.
    GameObject* e = w.t.rt.createObject("E");
    w.t.rt.destroyNow(e);
    e->transform.setLocalPosition({9, 9, 0});
    EXPECT_EQ(namesIn(w.log), Names{"A"});
}
