// Inputs that once broke a loader of the game's own files (tests/fixtures/regressions/): each
// must now end in one clean error that names the file and the place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Player/Data/PlayerData.h"
#include "support/test_runtime.h"

namespace {

// A tuning record with a number beyond the range of a double is refused with its place.
TEST(PlayerDataRegression, NumberOverflowIsAClearError) {
    testing_support::TestRuntime t(std::filesystem::path(RESOLUTE_FIXTURES) / "regressions");
    std::string error;
    EXPECT_EQ(t.rt.assets().get<PlayerData>("number_overflow.json", error), nullptr);
    EXPECT_EQ(error,
              "number_overflow.json:3:18: not valid JSON (number overflow parsing '-9.81e999')");
}

}  // namespace

// A tuning value that fits a double but not a float was kept as infinity and written back as
// null (found by the fuzzer); it is refused with its key.
TEST(PlayerDataRegression, ValueBeyondAFloatIsRefused) {
    testing_support::TestRuntime t(std::filesystem::path(RESOLUTE_FIXTURES) / "regressions");
    std::string error;
    EXPECT_EQ(t.rt.assets().get<PlayerData>("float_overflow.json", error), nullptr);
    EXPECT_NE(error.find("float_overflow.json"), std::string::npos) << error;
    EXPECT_NE(error.find("jumpVelocity"), std::string::npos) << error;
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}
