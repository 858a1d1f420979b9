// The tuning record as a data asset: its defaults, the command that creates a new one, the
// loader's checks with their messages, and a controller field naming a record in scene data.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/scene_loader.h"
#include "player_rig.h"

using namespace player_test;

// Creates the record through the command, checks the text on disk, then reads it through the asset
// loader, so the writer and the reader have to agree on names, order and defaults.
TEST(PlayerDataAsset, ANewRecordHoldsTheDefaultsAndLoadsBack) {
    testing_support::TempDir content;
    std::string error;
    ASSERT_TRUE(createPlayerDataAsset("Fresh", content.path(), error)) << error;
    ASSERT_TRUE(createPlayerDataAsset("", content.path(), error)) << error;  // the default name
    EXPECT_TRUE(std::filesystem::exists(content.path() / "data/player/newPlayerDate.json"));
    std::ifstream in(content.path() / "data/player/Fresh.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Found at position 0 means the file begins with exactly this text, so a change to the key
    // order or the indentation fails here.
    EXPECT_EQ(text.find("{\n  \"format\": 1,\n  \"type\": \"PlayerData\",\n  \"movementVelocity\""),
              0u)
        << text;                                                      // in the record's order
    // The field is a float, and 0.2f widened to double would print as 0.20000000298. The writer
    // has to give the short form, and reading that must return the same float, which the exact
    // comparison below relies on.
    EXPECT_NE(text.find("\"coyoteTime\": 0.2,"), std::string::npos);  // as a designer types it
    testing_support::TestRuntime t(content.path());
    auto d = t.rt.assets().get<PlayerData>("data/player/Fresh.json", error);
    ASSERT_NE(d, nullptr) << error;
    EXPECT_EQ(d->movementVelocity, 10);
    EXPECT_EQ(d->jumpVelocity, 15);
    EXPECT_EQ(d->maxJumpTimes, 2);
    EXPECT_EQ(d->coyoteTime, 0.2f);
    EXPECT_EQ(d->variableJumpHeightMultiplier, 0.5f);
    EXPECT_EQ(d->groundCheckRadius, 0.3f);
    EXPECT_TRUE(d->whatIsGround.empty());
    EXPECT_EQ(d->assetPath, "data/player/Fresh.json");
    // Compares pointers, not contents: a second request for the same path returns the same object,
    // so a change made through one holder is seen by the others.
    EXPECT_EQ(t.rt.assets().get<PlayerData>("data/player/Fresh.json", error), d);  // shared
}

TEST(PlayerDataAsset, CreatingRefusesNamesThatLeaveTheFolderAndNeverOverwrites) {
    testing_support::TempDir content;
    std::string error;
    // Besides paths that climb, descend or start at the root, a leading dot, a space and a
    // semicolon are refused too, all with the same message.
    for (const char* bad : {"../Escape", "a/b", "/abs", ".hidden", "with space", "semi;colon"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(createPlayerDataAsset(bad, content.path(), error));
        EXPECT_NE(error.find("is not a plain record name"), std::string::npos) << error;
    }
    EXPECT_FALSE(std::filesystem::exists(content.path() / "Escape.json"));
    ASSERT_TRUE(createPlayerDataAsset("Tuned", content.path(), error));
    const auto file = content.path() / "data/player/Tuned.json";
    // Replaces the whole file. The stream is a temporary, so it is closed and flushed at the end
    // of this statement, before the next call looks at the file.
    std::ofstream(file) << R"({"format": 1, "type": "PlayerData", "jumpVelocity": 11})";
    // The name is valid this time and is refused only because the file exists. Had it been written
    // again, jumpVelocity would read 15, the default, instead of 11.
    EXPECT_FALSE(createPlayerDataAsset("Tuned", content.path(), error));
    EXPECT_NE(error.find("a record of that name exists already"), std::string::npos) << error;
    testing_support::TestRuntime t(content.path());
    auto d = t.rt.assets().get<PlayerData>("data/player/Tuned.json", error);
    ASSERT_NE(d, nullptr) << error;
    EXPECT_EQ(d->jumpVelocity, 11);      // the designer's edit survived
    EXPECT_EQ(d->movementVelocity, 10);  // a key left out keeps its default
}

// A broken record gives a null pointer and fills the error text. The messages are matched as parts
// of that text, so the folders in front of bad.json do not matter.
TEST(PlayerDataAsset, ABrokenRecordIsOneMessageNamingTheFileTheKeyAndTheProblem) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each text breaks one rule and is otherwise valid. Note the limits: a radius of 0 is refused,
    // while coyoteTime may be 0 but not below. List positions count from zero, so the 3 after
    // "Ground" is whatIsGround[1].
    const Case cases[] = {
        {R"({"format": 1, "type": "PlayerData", "jumpVelocty": 3})",
         "bad.json: unknown key \"jumpVelocty\""},
        {R"({"format": 1, "type": "PlayerData", "jumpVelocity": "high"})",
         "bad.json: jumpVelocity: expected a number, got \"high\""},
        {R"({"format": 1, "type": "PlayerData", "groundCheckRadius": 0})",
         "bad.json: groundCheckRadius: expected a number above 0, got 0"},
        {R"({"format": 1, "type": "PlayerData", "coyoteTime": -0.1})",
         "bad.json: coyoteTime: expected a number of 0 or more"},
        {R"({"format": 1, "type": "PlayerData", "maxJumpTimes": 1.5})",
         "bad.json: maxJumpTimes: expected a whole number from 0 to 1000, got 1.5"},
        {R"({"format": 1, "type": "PlayerData", "whatIsGround": ["Ground", 3]})",
         "bad.json: whatIsGround[1]: expected a layer name, got 3"},
        {R"({"format": 2, "type": "PlayerData"})",
         "bad.json: format: version 2 is not one this game reads"},
        {R"({"type": "PlayerData"})", "bad.json: format: expected the format number 1"},
        {R"({"format": 1, "type": "EnemyData"})",
         "bad.json: type: expected \"PlayerData\", got \"EnemyData\""},
        {R"([1, 2])", "bad.json: expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // All cases use the same path, so each gets its own folder and runtime, and nothing loaded
        // for one text can answer for the next.
        testing_support::TempDir content;
        content.write("data/player/bad.json", c.text);
        testing_support::TestRuntime t(content.path());
        std::string error;
        EXPECT_EQ(t.rt.assets().get<PlayerData>("data/player/bad.json", error), nullptr);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    testing_support::TempDir content;
    // The line break puts the missing value on the second line, which is the line the message has
    // to name.
    content.write("data/player/syntax.json", "{\"format\": 1,\n  \"type\": }");
    testing_support::TestRuntime t(content.path());
    std::string error;
    EXPECT_EQ(t.rt.assets().get<PlayerData>("data/player/syntax.json", error), nullptr);
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;  // where the text breaks
}

TEST(PlayerDataAsset, TheControllerFieldTakesAContentPathAndABadOneFailsTheLoad) {
    testing_support::TestRuntime t(fixtureRoot());
    // Builds a one-component player from a definition made in memory. It returns the controller,
    // or null if the object could not be created, and puts the first line logged during that
    // attempt into error.
    auto build = [&](const char* path, std::string& error) {
        Json def = {{"name", "Player"},
                    {"components",
                     Json::array({{{"type", "PlayerMoveController"}, {"playerData", path}}})}};
        // Local to the call, so each build sees only its own messages. The text is copied out
        // before the capture ends.
        LogCapture log;
        GameObject* o =
            t.rt.instantiate(Prefab{std::make_shared<const Json>(def), "prefabs/test.json"});
        error = log.lines().empty() ? "" : log.lines().front().text;
        return o ? o->getComponent<PlayerMoveController>() : nullptr;
    };
    std::string error;
    PlayerMoveController* c = build("data/player/Test.json", error);
    ASSERT_NE(c, nullptr) << error;
    ASSERT_NE(c->playerData, nullptr);
    // The test record sets 6 where the default is 10, so this shows that the file was read.
    EXPECT_EQ(c->playerData->movementVelocity, 6);
    EXPECT_EQ(c->playerData->whatIsGround, std::vector<std::string>{"Ground"});
    // Writing the field gives back the path it was loaded from, so scene data keeps a reference
    // and not a copy of the record.
    EXPECT_EQ(FieldCodec<std::shared_ptr<PlayerData>>::write(c->playerData),
              "data/player/Test.json");
    // A bad path costs the whole object, not just the field. The one message then leads from the
    // prefab to the field to the file that could not be read.
    EXPECT_EQ(build("data/player/Missing.json", error), nullptr);
    EXPECT_NE(error.find("prefabs/test.json"), std::string::npos) << error;
    EXPECT_NE(error.find("playerData"), std::string::npos) << error;
    EXPECT_NE(error.find("data/player/Missing.json: cannot be read"), std::string::npos) << error;
}

// Runs the loader's checks over the real content. The values below are fixed on purpose, so
// retuning them in Pix.json means changing them here too.
TEST(PlayerDataAsset, TheShippedRecordsLoad) {
    testing_support::TestRuntime t(std::filesystem::path(RESOLUTE_SOURCE_DIR) / "content");
    std::string error;
    auto pix = t.rt.assets().get<PlayerData>("data/player/Pix.json", error);
    ASSERT_NE(pix, nullptr) << error;
    EXPECT_EQ(pix->maxJumpTimes, 2);
    EXPECT_EQ(pix->whatIsGround, std::vector<std::string>{"Ground"});
}
