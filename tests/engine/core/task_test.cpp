// Timed tasks and notifications.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/core/event.h"
#include "support/test_runtime.h"

using namespace engine;
using testing_support::TestRuntime;

namespace {
// Writes down frame numbers instead of clock times, so the tests can compare exact integers.
struct Owner : Component {
    std::vector<std::int64_t> steps;  // frame of each step
    // Each step is recorded before its wait, so there is one more wait after the last step. With
    // count 5 the steps fall on frames 0, 2, 4, 6 and 8, and the task ends only at frame 10.
    Task fade(int count) {
        for (int i = 0; i < count; ++i) {
            steps.push_back(runtime().time().frameCount());
            co_await WaitSeconds{0.02f};
        }
    }
    // The loop has no exit, so this task ends only when it is stopped or its owner is deactivated
    // or destroyed.
    Task everyFrame() {
        for (;;) {
            steps.push_back(runtime().time().frameCount());
            co_await NextFrame{};
        }
    }
};
}  // namespace

TEST(Tasks, FirstStepRunsAtOnceAndA20msWaitResumesEverySecondFrame) {
    TestRuntime t;
    auto* o = t.rt.createObject("o")->addComponent<Owner>();
    t.frames(1);
    o->startTask(o->fade(5));
    ASSERT_EQ(o->steps.size(), 1u);  // inside the start call
    EXPECT_EQ(o->steps[0], 0);
    t.frames(10);
    // One frame is shorter than 20 ms and two together are not, so each wait ends on the second
    // frame after it began.
    EXPECT_EQ(o->steps, (std::vector<std::int64_t>{0, 2, 4, 6, 8}));
    EXPECT_EQ(t.rt.tasks().countFor(o), 0);  // ended by itself
}

TEST(Tasks, TimeScaleZeroHoldsEveryWait) {
    TestRuntime t;
    auto* o = t.rt.createObject("o")->addComponent<Owner>();
    t.frames(1);
    o->startTask(o->fade(10));
    t.frames(2);
    // One step came inside the start call and one two frames later. A third wait has just begun
    // when the time scale drops to zero.
    EXPECT_EQ(o->steps.size(), 2u);
    t.rt.time().setTimeScale(0);
    const std::int64_t before = t.rt.physicsStepCount();
    t.frames(30);
    EXPECT_EQ(o->steps.size(), 2u);
    EXPECT_EQ(t.rt.physicsStepCount(), before);
    t.rt.time().setTimeScale(1);
    t.frames(2);
    // The 30 frames at scale zero added nothing to the wait: it still takes two frames at full
    // scale to end, which gives the third step.
    EXPECT_EQ(o->steps.size(), 3u);
}

TEST(Tasks, StoppingAndDeactivatingTheOwnerEndTasks) {
    TestRuntime t;
    auto* o = t.rt.createObject("o")->addComponent<Owner>();
    t.frames(1);
    // Two of its tasks side by side with another owner's after them: none of its is skipped.
    auto* other = t.rt.createObject("other")->addComponent<Owner>();
    o->startTask(o->everyFrame());
    o->startTask(o->fade(100));
    other->startTask(other->everyFrame());
    EXPECT_EQ(t.rt.tasks().countFor(o), 2);
    o->stopAllTasks();
    // The count falls inside the stop call, without a frame in between.
    EXPECT_EQ(t.rt.tasks().countFor(o), 0);
    EXPECT_EQ(t.rt.tasks().countFor(other), 1);
    other->stopAllTasks();
    // Taken after the stop, so that the three frames below also show that no stopped coroutine is
    // resumed, not just that the count fell.
    auto n = o->steps.size();
    t.frames(3);
    EXPECT_EQ(o->steps.size(), n);

    o->startTask(o->everyFrame());
    o->gameObject().setActive(false);
    EXPECT_EQ(t.rt.tasks().countFor(o), 0);
    o->gameObject().setActive(true);
    // Deactivating ended the earlier task, so destroying the object needs a new one to act on.
    o->startTask(o->everyFrame());
    t.rt.destroyNow(&o->gameObject());
    EXPECT_EQ(t.rt.tasks().count(), 0);
    // Runs on after the owner is gone: a task still resumed here would write to the steps of a
    // destroyed component.
    t.frames(2);
}

TEST(Tasks, EndOfFrameAndDelaysResumeInTheirPhases) {
    TestRuntime t;
    struct P : Component {
        std::vector<std::string> log;
        int frames = 0;
        void onFrame() override { log.push_back("frame"); }
        // Logs only after a wait, so each entry shows in which part of which frame the task was
        // resumed.
        Task run() {
            co_await EndOfFrame{};
            log.push_back("end");
            co_await DelayMs{1};
            log.push_back("delay");
        }
    };
    auto* p = t.rt.createObject("p")->addComponent<P>();
    t.frames(1);
    // Drops what the first frame logged, so the log holds only what follows the start of the task.
    p->log.clear();
    p->startTask(p->run());
    EXPECT_TRUE(p->log.empty());
    t.frames(1);
    // The end-of-frame wait is resumed in the same frame, after onFrame has run.
    EXPECT_EQ(p->log, (std::vector<std::string>{"frame", "end"}));
    t.frames(1);
    // The 1 ms delay starts at the end of one frame and is over in the next, where it resumes
    // after onFrame.
    EXPECT_EQ(p->log, (std::vector<std::string>{"frame", "end", "frame", "delay"}));
}

TEST(Tasks, AnOwnerlessTaskCanWaitForAFlag) {
    TestRuntime t;
    auto flag = std::make_shared<bool>(false);
    int stage = 0;
    // The lambda captures nothing and takes what it needs as parameters: these are kept in the
    // coroutine's own frame, whereas captures would be read through the lambda object at each
    // resume. The flag is shared by value, but s is a reference, so stage must outlive the task.
    auto task = [](std::shared_ptr<bool> f, int& s) -> Task {
        s = 1;
        co_await WaitUntil{f};
        s = 2;
    };
    t.rt.tasks().start(nullptr, task(flag, stage));
    EXPECT_EQ(stage, 1);
    t.frames(3);
    EXPECT_EQ(stage, 1);
    *flag = true;
    t.frames(1);
    EXPECT_EQ(stage, 2);
}

TEST(Events, HandlerListIsReplacedSoRaisesSeeTheListAsItWas) {
    struct Args {
        int n;
    };
    Event<Args> ev;
    std::vector<std::string> calls;
    // Declared ahead of the handlers, which capture them by reference: the first handler reads
    // second when it is raised, by which time the id has been assigned.
    SubscriptionId second = 0, late = 0;
    ev.subscribe([&](void*, const Args& a) {
        calls.push_back("first " + std::to_string(a.n));
        ev.unsubscribe(second);  // removed during the raise: still called this time
        late = ev.subscribe([&](void*, const Args&) { calls.push_back("late"); });
    });
    second = ev.subscribe([&](void*, const Args&) { calls.push_back("second"); });
    ev.raise(nullptr, {1});
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second"}));
    calls.clear();
    // Removes the handler added by the first raise. The next raise adds a new one and unsubscribes
    // second again, which changes nothing.
    ev.unsubscribe(late);
    ev.raise(nullptr, {2});
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2"}));
    EXPECT_EQ(ev.handlerCount(), 2u);  // first, and the one it added on the second raise
}

namespace {
// The list as raises must see it, kept the plain way: a whole new list on every change.
struct ListModel {
    // A list is not changed once names points to it: add and remove fill a copy and then swap the
    // pointer.
    std::shared_ptr<const std::vector<int>> names = std::make_shared<std::vector<int>>();
    void add(int name) {
        auto next = std::make_shared<std::vector<int>>(*names);
        next->push_back(name);
        names = next;
    }
    void remove(int name) {
        auto next = std::make_shared<std::vector<int>>(*names);
        std::erase(*next, name);
        names = next;
    }
};
}  // namespace

// Makes the same random changes to the event and to the model, from outside and from within
// handlers, and compares the two after each step. Model, ids and event must change together, or
// the later comparisons mean nothing.
TEST(Events, ManyChangesInAndOutOfRaisesCallWhatAListReplacedOnEveryChangeWould) {
    struct Args {};
    Event<Args> ev;
    ListModel model;
    std::map<int, SubscriptionId> ids;  // name -> subscription, for the live ones
    std::vector<int> calls, expected;
    std::uint32_t seed = 7;
    // A linear congruential generator with a fixed seed, so a failing step comes up again on each
    // run. Unsigned arithmetic makes the overflow wrap, and the low 8 bits are dropped because
    // they repeat after short periods. Gives 0 to n-1; n must not be 0, so callers first check
    // that ids is not empty.
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    int names = 0;
    // A std::function rather than auto, because the handler made inside it calls subscribe again.
    std::function<void(int)> subscribe = [&](int name) {
        // The name is captured by value, since the handler runs long after this call has returned.
        ids[name] = ev.subscribe([&, name](void*, const Args&) {
            calls.push_back(name);
            // Some handlers change the list while the raise walks it.
            if (name % 5 == 0 && !ids.empty()) {
                // The victim may be the very handler that is running, or one the raise has yet to
                // reach; neither may alter the calls of this raise.
                auto victim = std::next(ids.begin(), next(int(ids.size())));
                ev.unsubscribe(victim->second);
                model.remove(victim->first);
                ids.erase(victim);
            }
            // The limit applies to additions made by handlers. Name 35 divides by both 5 and 7, so
            // that handler removes one and adds one in the same call.
            if (name % 7 == 0 && names < 4000) {
                model.add(++names);
                subscribe(names);
            }
        });
    };
    for (int step = 0; step < 3000; ++step) {
        // Rolls 0 to 4 subscribe, 5 to 8 unsubscribe and 9 raises. With nothing subscribed, each
        // roll subscribes, so the removal branch has something to pick from.
        const int op = next(10);
        if (op < 5 || ids.empty()) {
            model.add(++names);
            subscribe(names);
        } else if (op < 9) {
            auto victim = std::next(ids.begin(), next(int(ids.size())));
            ev.unsubscribe(victim->second);
            ev.unsubscribe(victim->second);  // twice: the second changes nothing
            model.remove(victim->first);
            ids.erase(victim);
        } else {
            calls.clear();
            // Copied before the raise, because handlers change the model while it runs and the
            // calls must match the list as it stood at the start.
            expected = *model.names;
            ev.raise(nullptr, {});
            ASSERT_EQ(calls, expected) << "raise at step " << step;
        }
        ASSERT_EQ(ev.handlerCount(), model.names->size()) << "step " << step;
        ASSERT_EQ(ev.hasHandlers(), !model.names->empty()) << "step " << step;
    }
    // Removing every handler leaves none, and unknown ids change nothing.
    for (auto& [name, id] : ids) ev.unsubscribe(id);
    ev.unsubscribe(0);
    ev.unsubscribe(999999);
    EXPECT_FALSE(ev.hasHandlers());
    EXPECT_EQ(ev.handlerCount(), 0u);
}
