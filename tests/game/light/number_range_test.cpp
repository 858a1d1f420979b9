// The float table builder: values accumulated in single precision while not above the end,
// the end appended on request even when it is already there.
#include <gtest/gtest.h>

#include <vector>

#include "Light/NumberRange.h"

using Tools::NumberRange;

namespace {

TEST(NumberRange, DefaultLightTableHasElevenValuesEndingExactlyAtTheMaximum) {
    const std::vector<float> t = NumberRange::FloatRange(1, 2, 0.1f, true);
    ASSERT_EQ(t.size(), 11u);
    float v = 1;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        EXPECT_EQ(t[i], v) << i;  // the same single-precision sums, bit for bit
        v += 0.1f;
    }
    EXPECT_NEAR(t[9], 1.9f, 1e-5);
    EXPECT_GT(v, 2.0f);  // the sum after about 1.9 is just above 2, so it is not collected
    EXPECT_EQ(t[10], 2.0f);
}

TEST(NumberRange, TheEndIsAppendedOnlyOnRequestAndAlwaysThen) {
    struct Case {
        float start, end, step;
        bool containsEnd;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {0, 1, 0.5f, true, {0, 0.5f, 1, 1}},
        {0, 1, 0.5f, false, {0, 0.5f, 1}},
        {0, 1, 0.4f, false, {0, 0.4f, 0.8f}},
        {2, 1, 0.5f, false, {}},
        {2, 1, 0.5f, true, {1}},
        // A step that cannot advance the value stops after the first value.
        {0, 1, 0, true, {0, 1}},
        {0, 1, -1, false, {0}},
        {1e8f, 2e8f, 1, false, {1e8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " by " << c.step);
        const auto got = NumberRange::FloatRange(c.start, c.end, c.step, c.containsEnd);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << i;
    }
}

}  // namespace
