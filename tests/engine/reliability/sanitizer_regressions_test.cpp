// Faults the sanitizer build (tools/ci/sanitize.sh) found, kept as tests that fail without it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/task.h"
#include "support/test_runtime.h"

namespace {

// A task waiting for a flag holds one share of it while it waits and none once it is over; the
// level switch waits for its scene load this way. (The awaiter of the co_await was destroyed
// twice, so the flag was freed while its owner still used it.)
TEST(FlagWait, TheFlagKeepsItsOwnersShare) {
    struct Operation {
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
    };
    testing_support::TestRuntime t;
    auto op = std::make_shared<Operation>();
    auto task = [](std::shared_ptr<Operation> o) -> engine::Task {
        co_await engine::WaitUntil{o->done};
    };
    t.rt.tasks().start(nullptr, task(op));
    t.frames(2);
    EXPECT_GE(op->done.use_count(), 2);  // ours and the waiting task's
    *op->done = true;
    t.frames(2);
    EXPECT_EQ(t.rt.tasks().count(), 0);
    EXPECT_EQ(op->done.use_count(), 1);
}

}  // namespace
