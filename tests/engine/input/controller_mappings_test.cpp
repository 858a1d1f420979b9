/*
 * Checks the loading of text files of controller mappings into SDL, using the load's own counts
 * and messages as well as what SDL then answers for a GUID. The mappings live in SDL, not in an
 * object of the test, so they outlast the call that added them.
 */
#include "engine/input/controller_mappings.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

const fs::path kFile = fs::path(RESOLUTE_FIXTURES) / "input" / "controller_mappings.txt";

// SDL returns an allocated string that the caller must free, or null when it knows no mapping.
// Null becomes an empty string, and the text is copied before it is freed.
std::string mappingFor(const char* guid) {
    char* m = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
    std::string text = m ? m : "";
    SDL_free(m);
    return text;
}

TEST(ControllerMappings, AddsThisPlatformsLinesAndNamesTheBadOnes) {
    ASSERT_EQ(std::string(SDL_GetPlatform()), "Linux") << "the fixture's platform lines are Linux";
    const ControllerMappingsLoad load = addControllerMappings(kFile);
    EXPECT_TRUE(load.error.empty()) << load.error;
    EXPECT_EQ(load.added, 2);
    ASSERT_EQ(load.problems.size(), 1u);
    EXPECT_EQ(load.problems[0].rfind(kFile.string() + ":5: ", 0), 0u) << load.problems[0];

    EXPECT_NE(mappingFor("03000000aa1200000100000000000000").find("Test Pad One"),
              std::string::npos);
    // Leading blanks are not part of the mapping.
    EXPECT_NE(mappingFor("03000000aa1200000300000000000000").find("Test Pad Three"),
              std::string::npos);
    // Lines meant for another system are left out.
    EXPECT_EQ(mappingFor("03000000aa1200000200000000000000"), "");
}

TEST(ControllerMappings, ALaterFileReplacesAnEarlierMapping) {
    const fs::path user =
        fs::temp_directory_path() / ("resolute-mappings-" + std::to_string(::getpid()));
    {
        // The inner scope closes the stream, so the line is on disk before the file is loaded.
        std::ofstream out(user);
        out << "03000000aa1200000100000000000000,Test Pad Renamed,a:b1,b:b0,\n";
    }
    // Loaded first so that Test Pad One's GUID already has a mapping for the second file to
    // replace.
    addControllerMappings(kFile);
    const ControllerMappingsLoad load = addControllerMappings(user);
    fs::remove(user);
    EXPECT_EQ(load.added, 1);
    EXPECT_NE(mappingFor("03000000aa1200000100000000000000").find("Test Pad Renamed"),
              std::string::npos);
}

TEST(ControllerMappings, AMissingFileIsAnErrorNamingIt) {
    const ControllerMappingsLoad load = addControllerMappings("/nonexistent/gamecontrollerdb.txt");
    EXPECT_EQ(load.added, 0);
    EXPECT_NE(load.error.find("/nonexistent/gamecontrollerdb.txt"), std::string::npos);
}

}  // namespace
}  // namespace engine
